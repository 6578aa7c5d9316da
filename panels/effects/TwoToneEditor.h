#pragma once

#include "layers/TwoTone.h"
#include "panels/effects/WatercolorEditor.h"

#include <cstdint>

/** The side panel of the two-tone effect: the watercolour panel, then a row of the "Main Color"
    and "Secondary Color" chips (both named "mainColorChip", 35 pixels high) and a row with the
    "Randomize Colors" button ("TwoToneRandomButton", 31 pixels high).

    The chips are bound to the editor's copy of the colours; a chip's report goes to
    TwoTone::controlChanged with both colours.
*/
class TwoToneEditor : public WatercolorEditor
{
public:
    /** @param layer  the layer shown (it owns this editor and outlives it) */
    explicit TwoToneEditor (TwoTone& layer);

    /** Deletes the pages first, while the bytes the chips are bound to still exist. */
    ~TwoToneEditor() override;

    /** The watercolour rows, then the colour rows and the button, then the layer's refresh. */
    void build() override;

    /** Takes the layer's colours into the chips' bytes, then the watercolour refresh. */
    void refresh() override;

protected:
    /** The chips show the array [main colour, secondary colour] (packed colours): a colour a
        chip changed since it was last given the colours comes from the chip, the other from the
        layer. Every other control as the watercolour editor.
    */
    juce::var getControlValue (juce::Component& control) override;

private:
    TwoTone& twoTone;

    // The chips' bound bytes (alpha, red, green, blue) and the colours they were last given.
    std::uint8_t mainBytes[4] {}, secondaryBytes[4] {};
    TwoToneColours given;
};
