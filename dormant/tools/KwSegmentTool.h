#pragma once

#include "canvas/KwTool.h"

/** The canvas tool that draws, selects, moves, duplicates and deletes straight segments, with
    a call-out editor for the selected one. Message thread only.
*/
class KwSegmentTool : public KwTool
{
public:
    KwSegmentTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    ~KwSegmentTool() override;

    using KwTool::canvasMouseEnter;
    using KwTool::canvasMouseExit;
    using KwTool::canvasMouseMove;
    bool keyStateChanged (bool) override { return false; }
    void canvasMouseMove (const PointerRecord&) override {}
    void canvasMouseEnter (const PointerRecord&) override {}
    void canvasMouseExit (const PointerRecord&) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwSegmentTool)
};
