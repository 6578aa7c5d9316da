#pragma once

#include "canvas/KwTool.h"

/** Where the dormant tools put their call-out editors. */
namespace ToolPopups
{
    /** The main component: the workspace controller's component when one exists, else the top-level
        component of the canvas's view, else null.
    */
    juce::Component* mainComponent (const KwTool& tool);

    /** A view point of the tool's canvas in main's coordinates (unchanged without a view component). */
    juce::Point<float> viewToMain (const KwTool& tool, juce::Component* main, juce::Point<float> viewPoint);

    /** The 5 x 5 area a call-out points at: at (x, below) when below + contentHeight stays under
        mainHeight, else at (x, above).
    */
    juce::Rectangle<int> calloutTarget (int x, int below, int above, int contentHeight, int mainHeight) noexcept;
}
