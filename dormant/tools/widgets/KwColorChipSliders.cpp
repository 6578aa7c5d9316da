/*
 * Assembles slider rows from a caption, one or two sliders, an optional round slider and one or
 * two colour chips, and keeps the chips in step with packed model colours. The constructors lay
 * the children out with bounds expressions that reserve a fixed strip at the right edge for the
 * chips, so the sliders take up changes in row width. A picked colour enters through
 * colourChanged, which writes the model first, then notifies, then calls update to show what the
 * model now holds. The rows keep plain pointers to children that are released by
 * deleteOwnedChildren.
 */
#include "dormant/tools/widgets/KwColorChipSliders.h"

#include "dormant/tools/widgets/CompoundRowParts.h"
#include "widgets/KwBoundsExpression.h"

using namespace CompoundRowParts;

namespace
{
    // The four parts are left, top, right and bottom; the last two build on the first two, so
    // "left + 44" means 44 wide.
    const char* const rowBounds = "0, 0, left + parent.width, top + 44";
    // In a row 300 wide the chip spans x 255 to 299.
    const char* const chipBounds = "parent.width - 1 - 44, 16, left + 44, top + 23";
    // Sits 48 further left than chipBounds, the chip's 44 plus a gap of 4: x 207 to 251 in a row
    // 300 wide.
    const char* const leftChipBounds = "parent.width - 1 - 44 - 48, 16, left + 44, top + 23";
    // Leaves 6 pixels before a single chip: x 215 to 249 in a row 300 wide.
    const char* const roundSliderBounds = "parent.width - 1 - 44 - 40, 6, left + 34, top + 34";

    /** Caption at the top left of a 44-high row. */
    juce::Label* addCaption (KwSlider& row, const juce::String& text)
    {
        // The row's own bounds are set here too, so a constructor that skipped this call would
        // also miss the 44-pixel height its children are laid out for.
        setBoundsExpression (row, rowBounds);
        auto* label = row.addOwnedChild (makeCaption ("KwLabelSliderLabel", text));
        label->setTopLeftPosition (0, 0);
        return label;
    }

    // The returned pointer does not own the chip; it stays usable until the row calls
    // deleteOwnedChildren.
    KwColorPicker* addChip (KwSlider& row, const juce::String& chipName, KwColorPickerCallback* receiver,
                            const char* bounds)
    {
        auto* chip = row.addOwnedChild (makeChip (chipName, receiver));
        setBoundsExpression (*chip, bounds);
        return chip;
    }

    // A null target means the row has no model colour, and the picked colour is dropped here.
    void store (std::uint32_t* target, KwArgbBytes colour)
    {
        if (target != nullptr)
            *target = pack (colour);
    }

    /** A one-chip row's colour change: the model colour, then the receiver with the chip. */
    void storeAndTell (std::uint32_t* target, KwArgbBytes colour, KwColorPickerCallback* receiver, KwColorPicker& chip)
    {
        // Stored before the receiver is told, so a receiver that reads the model already finds the
        // new colour.
        store (target, colour);
        if (receiver != nullptr)
            receiver->colourChanged (&chip, colour);
    }
}

//==============================================================================
KwColorChipSelectionSlider::KwColorChipSelectionSlider (const juce::String& name, juce::Component* popupParent,
                                                        const juce::String& caption, std::uint32_t* colour)
    : KwSlider (name, popupParent), colorValue (colour)
{
    captionLabel = addCaption (*this, caption);
    // In a row 300 wide the slider spans x 5 to 250, ending 5 before the chip.
    setBoundsExpression (*slider, "5, 10, left + parent.width - 5 - 50, top + 34");
    colorChip = addChip (*this, name + "Color", this, chipBounds);
}

KwColorChipSelectionSlider::~KwColorChipSelectionSlider()
{
    // The chip's callback is this object, so the children go while the row's members and callback
    // base still exist.
    deleteOwnedChildren();
}

void KwColorChipSelectionSlider::update()
{
    slider->updateFromModel();
    showColour (*colorChip, colorValue);
}

void KwColorChipSelectionSlider::colourChanged (KwColorPicker*, KwArgbBytes colour)
{
    storeAndTell (colorValue, colour, colorReceiver, *colorChip);
    // Runs after the receiver, so a colour the receiver changed in the model is the one the chip
    // ends up showing.
    update();
}

//==============================================================================
KwColorChipDualSelectionSlider::KwColorChipDualSelectionSlider (const juce::String& name, juce::Component* popupParent,
                                                                const juce::String& caption, std::uint32_t* colour)
    : KwSlider (name, popupParent), colorValue (colour)
{
    addCaption (*this, caption);
    // The 60 covers the margins, the gap and the chip. In a row 300 wide both sliders are 120
    // wide: this one spans x 5 to 125, the second 130 to 250.
    setBoundsExpression (*slider, "5, 10, left + (parent.width - 60) / 2, top + 34");
    secondSlider = addOwnedChild (makeSlider (name, popupParent));
    // The second slider is created with the row's name, so the component ID is what identifies it.
    secondSlider->setComponentID ("secondSlider");
    setBoundsExpression (*secondSlider, "10 + (parent.width - 60) / 2, 10, left + (parent.width - 60) / 2, top + 34");
    colorChip = addChip (*this, name + "Color", this, chipBounds);
}

KwColorChipDualSelectionSlider::~KwColorChipDualSelectionSlider()
{
    deleteOwnedChildren();
}

void KwColorChipDualSelectionSlider::update()
{
    slider->updateFromModel();
    secondSlider->updateFromModel();
    showColour (*colorChip, colorValue);
}

void KwColorChipDualSelectionSlider::setSliderEnabled (bool shouldBeEnabled)
{
    slider->setSliderEnabled (shouldBeEnabled);
    secondSlider->setSliderEnabled (shouldBeEnabled);
}

void KwColorChipDualSelectionSlider::colourChanged (KwColorPicker*, KwArgbBytes colour)
{
    storeAndTell (colorValue, colour, colorReceiver, *colorChip);
    update();
}

//==============================================================================
KwTwoColorChipSelectionSlider::KwTwoColorChipSelectionSlider (const juce::String& name, juce::Component* popupParent,
                                                              const juce::String& caption, std::uint32_t* firstColour,
                                                              std::uint32_t* secondColour)
    : KwSlider (name, popupParent), firstColorValue (firstColour), secondColorValue (secondColour)
{
    addCaption (*this, caption);
    // The 98 makes room for two chips: in a row 300 wide the slider ends at x 202, 5 before the
    // first chip.
    setBoundsExpression (*slider, "5, 10, left + parent.width - 5 - 98, top + 34");
    firstChip = addChip (*this, name + "Color", this, leftChipBounds);
    secondChip = addChip (*this, name + "Color2", this, chipBounds);
}

KwTwoColorChipSelectionSlider::~KwTwoColorChipSelectionSlider()
{
    deleteOwnedChildren();
}

void KwTwoColorChipSelectionSlider::update()
{
    slider->updateFromModel();
    showColour (*firstChip, firstColorValue);
    showColour (*secondChip, secondColorValue);
}

void KwTwoColorChipSelectionSlider::colourChanged (KwColorPicker* picker, KwArgbBytes colour)
{
    // The sender is matched by address, not by name. A picker that is neither chip stores nothing,
    // though the receiver is still told and the row still updates.
    if (picker == firstChip)
        store (firstColorValue, colour);
    else if (picker == secondChip)
        store (secondColorValue, colour);
    // Passes on the picker that sent the change, so the receiver can tell the two chips apart.
    if (colorReceiver != nullptr)
        colorReceiver->colourChanged (picker, colour);
    update();
}

//==============================================================================
KwLabelSliderColorPickerRoundSlider::KwLabelSliderColorPickerRoundSlider (const juce::String& name, juce::Component* popupParent,
                                                                          const juce::String& caption, std::uint32_t* colour)
    : KwSlider (name, popupParent), colorValue (colour)
{
    addCaption (*this, caption);
    // In a row 300 wide the slider ends at x 210, 5 before the round slider.
    setBoundsExpression (*slider, "5, 10, left + parent.width - 5 - 90, top + 34");
    roundSlider = addOwnedChild (makeRoundSlider (name, popupParent));
    roundSlider->setComponentID ("roundSlider");
    setBoundsExpression (*roundSlider, roundSliderBounds);
    colorChip = addChip (*this, name + "Color", this, chipBounds);
}

KwLabelSliderColorPickerRoundSlider::~KwLabelSliderColorPickerRoundSlider()
{
    deleteOwnedChildren();
}

void KwLabelSliderColorPickerRoundSlider::update()
{
    slider->updateFromModel();
    showColour (*colorChip, colorValue);
    roundSlider->updateFromModel();
}

void KwLabelSliderColorPickerRoundSlider::colourChanged (KwColorPicker*, KwArgbBytes colour)
{
    storeAndTell (colorValue, colour, colorReceiver, *colorChip);
    update();
}

//==============================================================================
KwLabelSliderDualColorPickerRoundSlider::KwLabelSliderDualColorPickerRoundSlider (const juce::String& name, juce::Component* popupParent,
                                                                                  const juce::String& caption,
                                                                                  std::uint32_t* firstColour, std::uint32_t* secondColour)
    : KwSlider (name, popupParent), firstColorValue (firstColour), secondColorValue (secondColour)
{
    addCaption (*this, caption);
    // In a row 300 wide this slider ends at x 162, the round slider spans 167 to 201, and the
    // chips start at 207 and 255.
    setBoundsExpression (*slider, "5, 10, left + parent.width - 5 - 138, top + 34");
    roundSlider = addOwnedChild (makeRoundSlider (name, popupParent));
    roundSlider->setComponentID ("roundSlider");
    // Same as roundSliderBounds but 48 further left, to clear the additional chip.
    setBoundsExpression (*roundSlider, "parent.width - 1 - 44 - 48 - 40, 6, left + 34, top + 34");
    // The lower-case suffixes matter: colourChanged finds the model colour by searching the
    // sender's name for them, and that search is case-sensitive.
    firstChip = addChip (*this, name + "color", this, leftChipBounds);
    secondChip = addChip (*this, name + "color2", this, chipBounds);
}

KwLabelSliderDualColorPickerRoundSlider::~KwLabelSliderDualColorPickerRoundSlider()
{
    deleteOwnedChildren();
}

void KwLabelSliderDualColorPickerRoundSlider::update()
{
    slider->updateFromModel();
    showColour (*firstChip, firstColorValue);
    showColour (*secondChip, secondColorValue);
    roundSlider->updateFromModel();
}

void KwLabelSliderDualColorPickerRoundSlider::colourChanged (KwColorPicker* picker, KwArgbBytes colour)
{
    // A null picker stores nothing and notifies nobody, but the row still updates.
    const auto senderName = picker != nullptr ? picker->getName() : juce::String();
    // "color2" has to be tested first, because a name containing it also contains "color" and
    // would otherwise set the first colour.
    if (senderName.contains ("color2"))
        store (secondColorValue, colour);
    else if (senderName.contains ("color"))
        store (firstColorValue, colour);
    // This callback carries only the sender, not the colour, so the model must already be written
    // when it runs.
    if (receiver != nullptr && picker != nullptr)
        receiver->controlChanged (picker);
    update();
}
