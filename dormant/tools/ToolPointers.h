#pragma once

#include "canvas/PointerRecord.h"
#include "canvas/ToolCanvas.h"
#include "imaging/brushes/KwStrokePoint.h"

/** Small helpers the dormant tools share for reading the canvas's pointers. */
namespace ToolPointers
{
    /** How many pointers other than e's are down on canvas. */
    inline int othersDown (const ToolCanvas& canvas, const PointerRecord& e)
    {
        int count = 0;

        for (auto& p : canvas.getMouseSources())
            if (p.sourceIndex != e.sourceIndex)
                ++count;

        return count;
    }

    /** The picture point under e's whole view position, pressure 1 and the rest 0. */
    inline KwStrokePoint picturePoint (const ToolCanvas& canvas, const PointerRecord& e)
    {
        const auto p = canvas.viewToImage (e.getPosition().toFloat());
        return { p.x, p.y };
    }

    /** The view position of a picture point. */
    inline juce::Point<float> viewPoint (const ToolCanvas& canvas, const KwStrokePoint& p)
    {
        return canvas.imageToView ({ p.x, p.y });
    }
}
