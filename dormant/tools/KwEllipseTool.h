#pragma once

#include "canvas/KwTool.h"

/** The canvas tool that adds, selects, moves, turns and resizes the owner's ellipses (at most
    four). Message thread only.
*/
class KwEllipseTool : public KwTool
{
public:
    KwEllipseTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    ~KwEllipseTool() override;

    using KwTool::canvasMouseEnter;
    using KwTool::canvasMouseExit;
    using KwTool::canvasMouseMove;
    void canvasMouseMove (const PointerRecord&) override {}
    void canvasMouseEnter (const PointerRecord&) override {}
    void canvasMouseExit (const PointerRecord&) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwEllipseTool)
};
