/*
 * Lays out a captioned slider row with a colour chip and an image list, and carries a picked
 * colour back to the owner's packed value. The chip reports to colourChanged, which writes through
 * colorValue, tells receiver and then redraws by way of update.
 */
#include "dormant/panels/widgets/KwColorChipImageListSlider.h"

#include "dormant/panels/widgets/CompoundRowImageLists.h"
#include "widgets/KwBoundsExpression.h"

using namespace CompoundRowParts;

KwColorChipImageListSlider::KwColorChipImageListSlider (const juce::String& name, juce::Component* popupParent,
                                                        const juce::String& caption, std::uint32_t* colour,
                                                        const juce::String& thumbnailGroup, const juce::String& listTitle)
    : KwSlider (name, popupParent), colorValue (colour)
{
    setBoundsExpression (*this, "0, 0, left + parent.width, top + 44");
    addOwnedChild (makeCaption ("KwLabelSliderLabel", caption))->setTopLeftPosition (0, 0);
    setBoundsExpression (*this, "0, 0, left + parent.width, top + 60");
    imageList = addImageListAtRight (*this, 0, 10, thumbnailGroup, listTitle);
    colorChip = addOwnedChild (makeChip (name + "Color", this));
    setBoundsExpression (*colorChip, "parent.width - 1 - 50 - 50, 24, left + 44, top + 23");
    // In a row 300 wide the slider ends at x 195 and the chip spans 199 to 243.
    setBoundsExpression (*slider, "5, 18, left + parent.width - 5 - 105, top + 34");
}

KwColorChipImageListSlider::~KwColorChipImageListSlider()
{
    deleteOwnedChildren();
}

void KwColorChipImageListSlider::selectImageByName (const juce::String& name)
{
    imageList->selectImageNamed (name);
}

void KwColorChipImageListSlider::update()
{
    slider->updateFromModel();
    showColour (*colorChip, colorValue);
}

void KwColorChipImageListSlider::colourChanged (KwColorPicker*, KwArgbBytes colour)
{
    // The value is stored first so that the receiver reads the new colour, and the refresh comes
    // last so that it shows whatever the receiver left there.
    if (colorValue != nullptr)
        *colorValue = pack (colour);
    if (receiver != nullptr)
        receiver->controlChanged (colorChip);
    update();
}
