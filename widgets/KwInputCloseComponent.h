#pragma once

#include "widgets/KwComponent.h"

/** A modal container that closes on request (the about box).

    It asks the workspace controller to make it modal when it is constructed (which also shows
    it) and is modal until requestClose, which ends the modal state, tells the model-input callback
    and deletes the component: its owner adds it to the workspace component and never deletes it
    itself. A click outside it while it is modal closes it too (on the next message, so the click
    handling that reported it is never cut short). Made closed by keys, Return and Escape close it
    as well; the keys reach it as the modal component wherever the keyboard is. Such a box is a
    dialog: it is made modal with the controller's alert flag set, so the window's close refused
    under it rings the bell as under the other dialogs (a click outside still closes it quietly).
*/
class KwInputCloseComponent : public KwComponent
{
public:
    /** @param name          the component name
        @param closedByKeys  true when Return and Escape close it (the about box)
    */
    explicit KwInputCloseComponent (const juce::String& name, bool closedByKeys = false);
    ~KwInputCloseComponent() override;

    /** Ends the modal state, tells the callback, then deletes this component. Nothing may touch it
        after the call.
    */
    void requestClose() override;

    /** A click elsewhere while modal: closes the component asynchronously. */
    void inputAttemptWhenModal() override;

    /** Return or Escape, when closed by keys: closes the component as requestClose does. */
    bool keyPressed (const juce::KeyPress& key) override;

private:
    const bool closedByKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwInputCloseComponent)
};
