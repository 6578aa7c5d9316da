#pragma once

#include "canvas/KwTool.h"
#include "widgets/KwControlChangedCallback.h"
#include "dormant/items/KwShading.h"

/** The canvas tool that places, selects, moves, duplicates and deletes the lights of a shading,
    with a call-out editor for the selected light. Message thread only.
*/
class KwLightTool : public KwTool, public KwControlChangedCallback, public juce::Slider::Listener
{
public:
    KwLightTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    ~KwLightTool() override;

    /** The shading whose lights the tool edits (not owned), or null. */
    void setShading (KwShading* newShading) noexcept { shading = newShading; }
    KwShading* getShading() const noexcept { return shading; }

    using KwTool::canvasMouseEnter;
    using KwTool::canvasMouseExit;
    using KwTool::canvasMouseMove;
    void canvasMouseMove (const PointerRecord&) override {}
    void canvasMouseEnter (const PointerRecord&) override {}
    void canvasMouseExit (const PointerRecord&) override {}
    void sliderValueChanged (juce::Slider*) override {}

private:
    KwShading* shading = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLightTool)
};
