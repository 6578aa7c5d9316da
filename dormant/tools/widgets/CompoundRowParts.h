#pragma once

#include "widgets/KwColorPicker.h"
#include "widgets/KwSlider.h"

#include <cstdint>
#include <memory>

/** The parts the compound slider rows are made of, built alike in every row.

    Packed colours are 32-bit values whose bytes, from the lowest, are alpha, red, green and blue.
*/
namespace CompoundRowParts
{
    /** The four bytes alpha, red, green, blue of a packed colour. */
    KwArgbBytes unpack (std::uint32_t packed) noexcept;

    /** The packed colour of four bytes alpha, red, green, blue. */
    std::uint32_t pack (KwArgbBytes argb) noexcept;

    /** A caption in the rows' style (12-point, (250, 250, 250), left, taking no clicks), 190 x 23. */
    std::unique_ptr<juce::Label> makeCaption (const juce::String& name, const juce::String& text);

    /** A further slider of a row: named like the row, range 0 to 1 in 0.01 steps at 0.5, no text
        box, notification only on release, its value pop-up on exactly popupParent (null: the desktop).
    */
    std::unique_ptr<KwSliderBase> makeSlider (const juce::String& rowName, juce::Component* popupParent);

    /** A round slider: makeSlider in the rotary style. */
    std::unique_ptr<KwSliderBase> makeRoundSlider (const juce::String& rowName, juce::Component* popupParent);

    /** A colour chip named name, opaque white, showing (135, 206, 250); its callback is receiver. */
    std::unique_ptr<KwColorPicker> makeChip (const juce::String& name, KwColorPickerCallback* receiver);

    /** Shows the packed colour at colour (when set) in chip, and repaints it. */
    void showColour (KwColorPicker& chip, const std::uint32_t* colour);
}
