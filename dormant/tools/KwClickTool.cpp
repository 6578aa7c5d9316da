#include "dormant/tools/KwClickTool.h"

KwClickTool::KwClickTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                          const juce::Image& down, KwClickToolCallback* owner)
    : KwTool (name, normal, over, down), callback (owner)
{
}

KwClickTool::~KwClickTool() = default;

void KwClickTool::canvasMouseDown (const PointerRecord& e)
{
    endedGesture = false;
    KwTool::canvasMouseDown (e);
}

void KwClickTool::canvasMouseUp (const PointerRecord& e)
{
    auto* view = getCanvas();

    if (view == nullptr)
        return;

    const auto pinch = getPinchMidpoint();
    int othersDown = 0;

    for (auto& p : view->getMouseSources())
        if (p.sourceIndex != e.sourceIndex)
            ++othersDown;

    if (pinch.x != 0 && pinch.y != 0 && othersDown > 0)
    {
        KwTool::canvasMouseUp (e);
        endedGesture = true;
        return;
    }

    if (! endedGesture && callback != nullptr)
    {
        const auto p = view->viewToImage (e.getPosition().toFloat());
        callback->clicked (*this, KwStrokePoint (p.x, p.y), e.shiftDown);
    }
}
