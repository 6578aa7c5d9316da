#pragma once

#include "canvas/KwTool.h"
#include "dormant/tools/placement/KwPlacementConstraint.h"

#include <vector>

/** The canvas tool that selects, moves, resizes and turns the owner's placed items, alone or
    as a group, with registered constraints applied after each step. Message thread only.
*/
class KwPlacementTool : public KwTool
{
public:
    KwPlacementTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    ~KwPlacementTool() override;

    /** Appends constraint (not owned; duplicates allowed) and stores this tool in it. */
    void addConstraint (KwPlacementConstraint* constraint);

    /** Removes every entry of constraint and clears its tool when it was this one. */
    void removeConstraint (KwPlacementConstraint* constraint);

    /** The registered constraints, in the order they are asked. */
    const std::vector<KwPlacementConstraint*>& getConstraints() const noexcept { return constraints; }

    using KwTool::canvasMouseEnter;
    using KwTool::canvasMouseExit;
    void canvasMouseEnter (const PointerRecord&) override {}
    void canvasMouseExit (const PointerRecord&) override {}

private:
    std::vector<KwPlacementConstraint*> constraints;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwPlacementTool)
};
