#include "dormant/tools/KwPointListLineTool.h"

KwPointListLineTool::KwPointListLineTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
    : KwTool (name, normal, over, down)
{
}

KwPointListLineTool::~KwPointListLineTool() = default;
