#pragma once

#include "widgets/KwThreeImageButton.h"

/** A caption button (KwThreeImageButton) with an arrow at its right edge, for rows that open
    further choices. The arrow is drawn at half its pixel size, vertically centred, 5 pixels from
    the right edge: its highlighted picture while the button is held down or marked active (mouse
    over alone does not change it), at half opacity while the button or a parent is disabled.
*/
class KwRightArrowThreeImageButton : public KwThreeImageButton
{
public:
    /** The arrows are the interface pictures "ui_arrow-right" and "ui_arrow-right_down". */
    KwRightArrowThreeImageButton (const juce::String& name, const juce::String& captionText, bool activeLook);
    ~KwRightArrowThreeImageButton() override;

    /** Replaces the arrow pictures (shared, not copied). */
    void setArrowImages (const juce::Image& arrow, const juce::Image& highlightedArrow);

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    /** Where the arrow of a picture of pictureSize goes in a button of buttonSize. */
    static juce::Rectangle<int> arrowBounds (juce::Point<int> buttonSize, juce::Point<int> pictureSize) noexcept;

private:
    juce::Image arrowImage, arrowHighlightImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwRightArrowThreeImageButton)
};
