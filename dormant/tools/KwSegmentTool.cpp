#include "dormant/tools/KwSegmentTool.h"

KwSegmentTool::KwSegmentTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
    : KwTool (name, normal, over, down)
{
}

KwSegmentTool::~KwSegmentTool() = default;
