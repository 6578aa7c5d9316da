#include "dormant/tools/placement/KwPlacementTool.h"

#include <algorithm>

KwPlacementTool::KwPlacementTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
    : KwTool (name, normal, over, down)
{
}

KwPlacementTool::~KwPlacementTool() = default;

void KwPlacementTool::addConstraint (KwPlacementConstraint* constraint)
{
    if (constraint == nullptr)
        return;

    constraints.push_back (constraint);
    constraint->tool = this;
}

void KwPlacementTool::removeConstraint (KwPlacementConstraint* constraint)
{
    constraints.erase (std::remove (constraints.begin(), constraints.end(), constraint), constraints.end());

    if (constraint != nullptr && constraint->tool == this)
        constraint->tool = nullptr;
}
