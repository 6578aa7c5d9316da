#pragma once

#include "canvas/KwTool.h"
#include "widgets/KwControlChangedCallback.h"

/** The canvas tool that draws creases: segments, each with its crease parameters, edited in a
    call-out. Message thread only.
*/
class KwCreaseTool : public KwTool, public KwControlChangedCallback, public juce::Slider::Listener
{
public:
    KwCreaseTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    ~KwCreaseTool() override;

    using KwTool::canvasMouseEnter;
    using KwTool::canvasMouseExit;
    using KwTool::canvasMouseMove;
    void canvasMouseMove (const PointerRecord&) override {}
    void canvasMouseEnter (const PointerRecord&) override {}
    void canvasMouseExit (const PointerRecord&) override {}
    void sliderValueChanged (juce::Slider*) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwCreaseTool)
};
