#include "dormant/tools/placement/KwFunStuffPlacementTool.h"

KwFunStuffPlacementTool::KwFunStuffPlacementTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
    : KwPlacementTool (name, normal, over, down)
{
}

KwFunStuffPlacementTool::~KwFunStuffPlacementTool() = default;
