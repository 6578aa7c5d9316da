#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Adds child to parent, which takes ownership of it (a kit parent deletes its children).
    @returns the child; null when child was null
*/
template <typename ChildType>
ChildType* adoptChild (juce::Component& parent, std::unique_ptr<ChildType> child, bool makeVisible, int zOrder)
{
    auto* raw = child.release();
    if (raw != nullptr)
    {
        parent.addChildComponent (raw, zOrder);
        if (makeVisible)
            raw->setVisible (true);
    }
    return raw;
}

/** Removes and deletes every child of parent, last first, until none is left. The loop re-reads
    the child count on each turn, so a child whose destructor removes siblings is handled and every
    child is deleted exactly once.
*/
void deleteChildrenLastFirst (juce::Component& parent);
