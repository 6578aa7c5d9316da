#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The kit's text label: a framework label created with its name and text. */
class KwLabel : public juce::Label
{
public:
    /** @param name  component name (identity)
        @param text  initial text, set without notification
    */
    KwLabel (const juce::String& name, const juce::String& text);

    /** Width in pixels of the current text in the current font (truncated) plus the left border
        (5 pixels unless changed). Segment rows use it to put their segments after a caption.
    */
    virtual int getTextWidth() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabel)
};
