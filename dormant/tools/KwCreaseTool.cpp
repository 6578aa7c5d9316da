#include "dormant/tools/KwCreaseTool.h"

KwCreaseTool::KwCreaseTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
    : KwTool (name, normal, over, down)
{
}

KwCreaseTool::~KwCreaseTool() = default;
