#include "dormant/tools/KwEllipseTool.h"

KwEllipseTool::KwEllipseTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
    : KwTool (name, normal, over, down)
{
}

KwEllipseTool::~KwEllipseTool() = default;
