/*
 * Forwards the name and three button images to KwTool, adding nothing.
 */
#include "dormant/tools/KwClickTool.h"

KwClickTool::KwClickTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
    : KwTool (name, normal, over, down)
{
}

KwClickTool::~KwClickTool() = default;
