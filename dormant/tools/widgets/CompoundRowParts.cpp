/*
 * Builds the captions, sliders and colour chips that slider rows are assembled from, and converts
 * colours between the packed 32-bit model form and the chips' four-byte form. The factories return
 * unique_ptrs, so the calling row takes over ownership. A model colour reaches a chip through
 * showColour and unpack; pack is the way back.
 */
#include "dormant/tools/widgets/CompoundRowParts.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwLabelSlider.h"

namespace CompoundRowParts
{
    KwArgbBytes unpack (std::uint32_t packed) noexcept
    {
        // Each cast keeps only the low eight bits left by its shift: 0xFACE87FF gives 255, 135,
        // 206, 250.
        return { (std::uint8_t) packed, (std::uint8_t) (packed >> 8), (std::uint8_t) (packed >> 16), (std::uint8_t) (packed >> 24) };
    }

    std::uint32_t pack (KwArgbBytes argb) noexcept
    {
        // The bytes are widened before shifting, since a promoted int shifted by 24 could reach
        // the sign bit.
        return (std::uint32_t) argb[0] | ((std::uint32_t) argb[1] << 8) | ((std::uint32_t) argb[2] << 16)
             | ((std::uint32_t) argb[3] << 24);
    }

    std::unique_ptr<juce::Label> makeCaption (const juce::String& name, const juce::String& text)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        styleRowCaption (*label);
        label->setSize (190, 23);
        return label;
    }

    std::unique_ptr<KwSliderBase> makeSlider (const juce::String& rowName, juce::Component* popupParent)
    {
        auto slider = std::make_unique<KwSliderBase> (rowName);
        slider->applyKitSettings (popupParent);
        // The value pop-up appears while dragging, not on mouse hover.
        slider->setPopupDisplayEnabled (true, false, popupParent);
        return slider;
    }

    std::unique_ptr<KwSliderBase> makeRoundSlider (const juce::String& rowName, juce::Component* popupParent)
    {
        auto slider = makeSlider (rowName, popupParent);
        slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        return slider;
    }

    std::unique_ptr<KwColorPicker> makeChip (const juce::String& name, KwColorPickerCallback* receiver)
    {
        auto chip = std::make_unique<KwColorPicker> (name, juce::Colours::white, juce::Colours::white);
        chip->callback = receiver;
        chip->setColor (unpack (0xFACE87FFu));
        return chip;
    }

    void showColour (KwColorPicker& chip, const std::uint32_t* colour)
    {
        // With no model colour the chip keeps its current one.
        if (colour != nullptr)
            chip.setColor (unpack (*colour));
        chip.repaint();
    }
}
