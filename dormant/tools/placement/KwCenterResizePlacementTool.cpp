#include "dormant/tools/placement/KwCenterResizePlacementTool.h"

KwCenterResizePlacementTool::KwCenterResizePlacementTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
    : KwPlacementTool (name, normal, over, down)
{
}

KwCenterResizePlacementTool::~KwCenterResizePlacementTool() = default;
