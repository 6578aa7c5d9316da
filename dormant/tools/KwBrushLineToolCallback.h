#pragma once

#include "dormant/tools/KwBrushToolCallback.h"
#include "imaging/brushes/KwBrush.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

class KwBrushLineTool;
class ToolCanvas;

/** The owner of a brush line tool: draws each new segment of the stroke being recorded and
    takes the whole point list when the stroke ends. Of the brush tool owner's operations the
    line tool asks only getDabSpacing. Every operation has a default. Message thread only.
*/
class KwBrushLineToolCallback : public KwBrushToolCallback
{
public:
    /** A new point of the stroke (picture pixels, with the pointer's pen data), drawn from
        previous; a first dab comes as a segment whose ends are the same point.
    */
    virtual void strokePoint (KwBrushLineTool* tool, const KwStrokePoint& point, const KwStrokePoint& previous,
                              KwBrush& brush, bool erase)
    {
        (void) tool; (void) point; (void) previous; (void) brush; (void) erase;
    }

    /** Draws the owner's overlay over the canvas, before the tool's cursor. */
    virtual void paintStrokeOverlay (KwBrushLineTool* tool, juce::Graphics& g, ToolCanvas& canvas)
    {
        (void) tool; (void) g; (void) canvas;
    }

    /** The stroke ended; points is the tool's whole list (the owner copies what it keeps). */
    virtual void strokeFinished (KwBrushLineTool* tool, const std::vector<KwStrokePoint>& points)
    {
        (void) tool; (void) points;
    }

    /** Whether the tool asks the controller to render each event's rectangle; false by default. */
    virtual bool wantsRegionRender() { return false; }

    /** Copies the points recorded since the previous call into out and forgets them. */
    virtual void takeRecentPoints (std::vector<KwStrokePoint>& out) { out.clear(); }

    /** Swaps the painted and erased parts of the recorded strokes. */
    virtual void invertStrokes() {}
};
