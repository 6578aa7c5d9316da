#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where a side-placed call-out box (KwHorizontalCallOutBox) goes, and how large the brush
    preview's disc is: pure rules, kept apart from the components so they can be checked with
    tables.
*/
struct HorizontalCallOutPlacement
{
    juce::Rectangle<int> bounds;     ///< the box, in the coordinates of the target
    juce::Point<int> targetPoint;    ///< the middle of the target's edge on the chosen side
    bool onRight = true;             ///< the box lies right of the target
};

/** Places a box of content plus border on every side beside target, inside available.

    The box is w = content width + 2 border by h = content height + 2 border; hw = w / 2 and
    hh = h / 2 in integers. Its centre may lie anywhere on a vertical line offset = hw - (border -
    arrow size) beside the target's edge: right of the right edge first, then left of the left
    edge, each line reaching hh - 2 border above and below the middle of the target's edge. Each
    line is clamped into the area where the box's centre keeps the box inside available; the point
    of the clamped line nearest the target's centre is the candidate, scored by its distance from
    the middle of the target's edge, plus 1000 when the unclamped line misses that area. The left
    side wins only when strictly nearer, so the right side wins ties.

    @param contentSize  the content's width and height
    @param border       pixels between the content and the box's edge
    @param arrowSize    the arrow's length (0 for none)
    @param target       the area pointed at
    @param available    the area the box should stay inside
*/
HorizontalCallOutPlacement placeHorizontalCallOut (juce::Point<int> contentSize, int border, float arrowSize,
                                                   juce::Rectangle<int> target, juce::Rectangle<int> available);

/** The diameter, in view pixels, of a brush dab of brushSize picture pixels shown at zoom:
    brushSize x zoom x 0.9 - 2 in single precision (the ring's 2-pixel margin). The disc is drawn
    only when the result is above 0 and finite.
*/
float brushDiscDiameter (int brushSize, float zoom) noexcept;
