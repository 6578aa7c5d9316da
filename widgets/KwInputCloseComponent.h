#pragma once

#include "widgets/KwComponent.h"

/** A modal container that closes on request (the about box).

    It asks the workspace controller to make it modal when it is constructed (which also shows
    it) and is modal until requestClose, which ends the modal state, tells the model-input callback
    and deletes the component: its owner adds it to the workspace component and never deletes it
    itself. A click outside it while it is modal closes it too (on the next message, so the click
    handling that reported it is never cut short).
*/
class KwInputCloseComponent : public KwComponent
{
public:
    explicit KwInputCloseComponent (const juce::String& name);
    ~KwInputCloseComponent() override;

    /** Ends the modal state, tells the callback, then deletes this component. Nothing may touch it
        after the call.
    */
    void requestClose() override;

    /** A click elsewhere while modal: closes the component asynchronously. */
    void inputAttemptWhenModal() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwInputCloseComponent)
};
