#pragma once

#include "imaging/brushes/KwStrokePoint.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

class KwEyeDropperTool;
class ToolCanvas;

/** The owner of an eye dropper: told of each pick, may draw over the canvas, and answers the
    colour shown under the pointer. Owns nothing. Message thread only.
*/
class KwEyeDropperToolCallback
{
public:
    virtual ~KwEyeDropperToolCallback() = default;

    /** A release at point (picture pixels, pressure 1); shiftDown: Shift was held. */
    virtual void colourPicked (KwEyeDropperTool* tool, const KwStrokePoint& point, bool shiftDown) = 0;

    /** Draws the owner's overlay before the tool's swatch; nothing by default. */
    virtual void paintOverlay (KwEyeDropperTool* tool, juce::Graphics& g, ToolCanvas& canvas) { (void) tool; (void) g; (void) canvas; }

    /** The packed colour (alpha in the low byte) at point. By default: the point is clamped to
        0 .. width and 0 .. height of the tool's controller's working picture (written back), and
        that picture's pixel there is returned, or 0 outside it or without a picture.
    */
    virtual std::uint32_t colourAt (KwEyeDropperTool* tool, KwStrokePoint& point);
};
