#include "canvas/KwPanTool.h"

#include "canvas/GenericAppDocument.h"

KwPanTool::KwPanTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& activePicture)
    : KwTool (name, normal, over, activePicture)
{
}

void KwPanTool::canvasMouseDown (const juce::MouseEvent& e)
{
    if (auto* target = getCanvas())
        gesture.mouseDown (*target, target->getMouseSources(), GenericAppDocument::recordOf (e));
}

void KwPanTool::canvasMouseDrag (const juce::MouseEvent& e)
{
    if (auto* target = getCanvas())
        gesture.mouseDrag (*target, target->getMouseSources(), GenericAppDocument::recordOf (e));
}

void KwPanTool::canvasMouseUp (const juce::MouseEvent& e)
{
    if (auto* target = getCanvas())
        gesture.mouseUp (*target, target->getMouseSources(), GenericAppDocument::recordOf (e));
}
