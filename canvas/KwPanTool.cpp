/*
 * Hands the canvas's press, drag and release records to one PanGesture with the canvas's pointer
 * list, and since these overrides never call the base, its own pinch stays out; without a canvas
 * nothing happens.
 */
#include "canvas/KwPanTool.h"

KwPanTool::KwPanTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& activePicture)
    : KwTool (name, normal, over, activePicture)
{
}

void KwPanTool::canvasMouseDown (const PointerRecord& e)
{
    if (auto* target = getCanvas())
        gesture.mouseDown (*target, target->getMouseSources(), e);
}

void KwPanTool::canvasMouseDrag (const PointerRecord& e)
{
    if (auto* target = getCanvas())
        gesture.mouseDrag (*target, target->getMouseSources(), e);
}

void KwPanTool::canvasMouseUp (const PointerRecord& e)
{
    if (auto* target = getCanvas())
        gesture.mouseUp (*target, target->getMouseSources(), e);
}
