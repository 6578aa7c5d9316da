#pragma once

#include "canvas/KwTool.h"

/** The canvas tool that records a drag as a list of points one picture pixel apart and reports
    single clicks. Message thread only.
*/
class KwPointListLineTool : public KwTool
{
public:
    KwPointListLineTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    ~KwPointListLineTool() override;

    using KwTool::canvasMouseEnter;
    using KwTool::canvasMouseExit;
    using KwTool::canvasMouseMove;
    void viewChanged() override {}
    void canvasMouseMove (const PointerRecord&) override {}
    void canvasMouseEnter (const PointerRecord&) override {}
    void canvasMouseExit (const PointerRecord&) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwPointListLineTool)
};
