#pragma once

#include "widgets/KwMainTabComponentCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A tab of the tab row: an image button keeping its normal, down and active pictures and the
    title of its page (shown floating above it when clicked).
*/
class KwTabSegmentButton : public juce::ImageButton
{
public:
    KwTabSegmentButton() : juce::ImageButton (juce::String()) {}

    juce::Image normalImage, downImage, activeImage;
    juce::String title;

    /** Shows normal (idle and over) and down (pressed), all at opacity 1. */
    void showIdleImages()
    {
        setImages (false, true, true, normalImage, 1.0f, {}, normalImage, 1.0f, {}, downImage, 1.0f, {});
    }

    /** Shows the active picture in all three states. */
    void showActiveImages()
    {
        setImages (false, true, true, activeImage, 1.0f, {}, activeImage, 1.0f, {}, activeImage, 1.0f, {});
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwTabSegmentButton)
};


/** The listener of the tab controller family; no code of the kit calls it. */
class KwMainTabControllerCallback
{
public:
    virtual ~KwMainTabControllerCallback() = default;
    virtual void tabControllerChanged() {}
};
