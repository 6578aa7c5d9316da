#pragma once

#include "widgets/KwUpdateComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A press-and-hold image button: it tells the workspace controller (controlChanged with itself)
    the moment it is pressed, released, or left while pressed, so that something can be shown only
    while it is held; the controller reads held to tell a press from a release. A disabled button
    (itself or a parent) tells nothing. Otherwise it behaves as the framework's image button (a
    release over it is a click). Its update does nothing.
*/
class KwOriginalButton : public juce::ImageButton,
                         public KwUpdateComponent
{
public:
    explicit KwOriginalButton (const juce::String& name);
    ~KwOriginalButton() override;

    /** True between a press and the next release. */
    bool held = false;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    /** controlChanged (this) on the workspace controller, when there is one. */
    void tellController();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwOriginalButton)
};
