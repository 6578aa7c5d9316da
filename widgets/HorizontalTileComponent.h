#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A band drawn from three pictures: the left cap at half its pixel width, the middle stretched
    (not repeated) over the rest, the right cap at half its pixel width; all stretched to the
    component's height. Null pictures count 0 wide and draw nothing.
*/
class HorizontalTileComponent : public juce::Component
{
public:
    HorizontalTileComponent (const juce::Image& left, const juce::Image& middle, const juce::Image& right);

    void paint (juce::Graphics& g) override;

    /** Where the three pieces go for the current size: 0 left, 1 middle, 2 right. */
    juce::Rectangle<int> getPieceArea (int index) const;

private:
    juce::Image leftImage, middleImage, rightImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalTileComponent)
};
