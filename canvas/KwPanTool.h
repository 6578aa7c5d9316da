#pragma once

#include "canvas/KwTool.h"
#include "canvas/PanGesture.h"

/** The hand tool: drags the picture, re-fits it on a click when it is zoomed out below the fit,
    toggles between fit and twice the fit on a double click, and zooms and pans with two fingers.
    The gestures live in PanGesture; this forwards the canvas's events to it.
*/
class KwPanTool : public KwTool
{
public:
    KwPanTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& activePicture);

    using KwTool::canvasMouseUp;
    using KwTool::canvasMouseDown;
    using KwTool::canvasMouseDrag;
    void canvasMouseUp (const PointerRecord& e) override;
    void canvasMouseDown (const PointerRecord& e) override;
    void canvasMouseDrag (const PointerRecord& e) override;

    const PanGesture& getGesture() const noexcept { return gesture; }

private:
    PanGesture gesture;
};
