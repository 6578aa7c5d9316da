#include "dormant/tools/placement/KwLayerFunStuffPlacementTool.h"

KwLayerFunStuffPlacementTool::KwLayerFunStuffPlacementTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
    : KwFunStuffPlacementTool (name, normal, over, down)
{
}

KwLayerFunStuffPlacementTool::~KwLayerFunStuffPlacementTool() = default;
