#pragma once

#include "widgets/KwUpdateComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A caption button drawn as a filled rounded rectangle with an outline; pressing swaps to the
    pressed fill and a 1.5-pixel pressed outline. Mouse-over does not change the look.
*/
class KwRoundRectangleButton : public juce::Button,
                               public KwUpdateComponent
{
public:
    /** Colours and corner of the button. The naming dialog uses corner 3, outline (79, 195, 212),
        fill (81, 196, 212), pressed fill (61, 176, 192), pressed outline (79, 195, 212).
    */
    struct Look
    {
        int cornerSize = 3;
        juce::Colour outline { 79, 195, 212 };
        juce::Colour pressedOutline { 79, 195, 212 };
        juce::Colour fill { 81, 196, 212 };
        juce::Colour pressedFill { 61, 176, 192 };
    };

    /** @param name     component name and component ID
        @param caption  caption text (label named name + "label"); empty for none
        @param tooltip  tooltip text
        @param look     corner size and colours
    */
    KwRoundRectangleButton (const juce::String& name, const juce::String& caption, const juce::String& tooltip,
                            const Look& look);
    ~KwRoundRectangleButton() override;

    /** The caption's label, or null. */
    juce::Label* getCaptionLabel() const noexcept { return captionLabel.get(); }
    const Look& getLook() const noexcept { return look; }

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    std::unique_ptr<juce::Label> captionLabel;
    juce::String caption;
    Look look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwRoundRectangleButton)
};
