#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where a call-out box goes: a pure rule, kept apart from the component so it can be checked
    with a table.

    The box (the content plus border on every side) is tried below the target, to its right, to
    its left and above it, in that order (only below and above when verticalOnly). On its side the
    box touches the target's edge and is centred on the target's middle along that edge, then
    slid along the edge to stay inside the available area. The first side whose box fits inside
    the available area wins; when none fits, the side that leaves the least of the box outside
    wins (the earlier side on a tie), slid inside as far as the area allows. The arrow's tip is the
    middle of the target's edge on that side, kept within the box's span along the edge.
*/
struct KwCallOutPlacement
{
    enum class Side { below, right, left, above };

    juce::Rectangle<int> bounds;   ///< the box, in the same coordinates as the target
    juce::Point<int> tip;          ///< the arrow's tip, in the same coordinates
    Side side = Side::below;

    /** @param boxSize       the whole box's size (content plus border on every side)
        @param target        the area the arrow points at
        @param available     the area the box should stay inside (empty: no limit)
        @param verticalOnly  try only below and above
    */
    static KwCallOutPlacement place (juce::Point<int> boxSize, juce::Rectangle<int> target,
                                     juce::Rectangle<int> available, bool verticalOnly);
};
