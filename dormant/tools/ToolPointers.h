#pragma once

#include "canvas/KwTool.h"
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

    /** The start of a tool's press. With two pointers down the press goes to the base tool's
        two-finger handling and gesture is set.
        @returns the canvas when the press is the tool's own (exactly one pointer down and no
                 gesture running), else null
    */
    inline ToolCanvas* ownPress (KwTool& tool, const PointerRecord& e, bool& gesture)
    {
        auto* view = tool.getCanvas();

        if (view == nullptr)
            return nullptr;

        if (view->getPointerCount() == 2)
        {
            gesture = true;
            tool.KwTool::canvasMouseDown (e);
            return nullptr;
        }

        return view->getPointerCount() == 1 && ! gesture ? view : nullptr;
    }

    /** The start of a tool's drag. With two pointers down the drag goes to the base tool's
        two-finger handling.
        @returns the canvas unless there is none or the drag went to the two-finger handling
    */
    inline ToolCanvas* ownDrag (KwTool& tool, const PointerRecord& e)
    {
        auto* view = tool.getCanvas();

        if (view != nullptr && view->getPointerCount() == 2)
        {
            tool.KwTool::canvasMouseDrag (e);
            return nullptr;
        }

        return view;
    }

    /** The end of a tool's release, given how many other pointers were down: with one, the base
        tool's two-finger handling ends; with none, gesture is cleared.
    */
    inline void endRelease (KwTool& tool, const PointerRecord& e, int othersDown, bool& gesture)
    {
        if (othersDown == 1)
            tool.KwTool::canvasMouseUp (e);
        else if (othersDown == 0)
            gesture = false;
    }
}
