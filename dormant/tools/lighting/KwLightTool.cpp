#include "dormant/tools/lighting/KwLightTool.h"

KwLightTool::KwLightTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
    : KwTool (name, normal, over, down)
{
}

KwLightTool::~KwLightTool() = default;
