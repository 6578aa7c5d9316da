#pragma once

#include "dormant/tools/addons/HandTintBrushPointListAddon.h"

/** The hand-tint add-on that paints with the colours of the unprocessed photo: its brush-on
    strokes have style 2, and its panel has no colour row.
*/
class HandTintColorizeBrushPointListAddon : public HandTintBrushPointListAddon
{
public:
    HandTintColorizeBrushPointListAddon() = default;

    int paintStyle() const override { return 2; }

protected:
    juce::String brushOnTooltip() const override { return "Paint using the original color : keyboard ( B )"; }
    juce::String brushOnPicture() const override { return "tool_brush-restore"; }
};
