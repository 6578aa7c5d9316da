#pragma once

#include "imaging/brushes/KwStrokePoint.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

class KwEyeDropperTool;
class ToolCanvas;

/** The owner of an eye dropper: told of every pick, may draw over the canvas before the swatch,
    and says which colour lies under a picture point. Message thread only.
*/
class KwEyeDropperToolCallback
{
public:
    virtual ~KwEyeDropperToolCallback() = default;

    /** A release picked point (picture pixels; pressure 1, the rest 0); shiftDown: Shift was held. */
    virtual void colourPicked (KwEyeDropperTool* tool, const KwStrokePoint& point, bool shiftDown) = 0;

    /** Draws before the swatch; nothing by default. */
    virtual void paintOverlay (KwEyeDropperTool* tool, juce::Graphics& g, ToolCanvas& canvas);

    /** The packed colour (alpha in the low byte) under point (picture pixels).

        By default: the point is clamped into 0 .. width and 0 .. height of the owner's working
        picture (the clamped values are written back into point; a value that is not a number
        counts as 0) and the pixel at the clamped whole point is returned, 0 (transparent black)
        when it lies outside the picture (x = width or y = height) or there is no picture.
    */
    virtual std::uint32_t colourAt (KwEyeDropperTool* tool, KwStrokePoint& point);
};
