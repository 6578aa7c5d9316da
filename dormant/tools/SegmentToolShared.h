#pragma once

#include "canvas/ToolCanvas.h"
#include "dormant/items/KwSegment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** What the crease and segment tools share: the press chain over a segment's ends and body, the
    buttons beside the selected segment, the drag step and the overlay.

    Coordinates: segments in picture pixels; buttons, hit radii and repaint areas in view pixels.
*/
namespace SegmentToolShared
{
    /** The hit radius of ends, midpoint and selection, in view pixels. */
    constexpr float hitRadius = 25.0f;

    /** What a press edits. */
    enum Mode
    {
        firstEnd = 0,
        secondEnd = 1,
        moveSegment = 2,
        deleteButton = 3,
        duplicateButton = 4,
        editButton = 5,
        noEdit = 10,
        selectionChanged = 12,
        released = -1
    };

    /** The 22 x 22 square of a button centred on centre (truncated): (cx - 11, cy - 11) to (cx + 10, cy + 10). */
    juce::Rectangle<int> buttonSquare (juce::Point<float> centre) noexcept;

    /** Whether viewPoint lies in a button's square grown by 3 pixels on every side. */
    bool hitsButton (juce::Point<float> centre, juce::Point<int> viewPoint) noexcept;

    /** The midpoint of segment in view pixels. */
    juce::Point<float> midpointInView (const ToolCanvas& canvas, const KwSegment& segment);

    /** The mode a press at press (picture pixels) on segment gets from its ends and body: within
        25 / zoom of the first end, the second end, the midpoint (not in endsOnly), or of the body
        (within bodyRadius), else noEdit.
    */
    int chooseEndOrBody (const KwSegment& segment, const KwStrokePoint& press, float zoom, bool endsOnly, float bodyRadius);

    /** The index of the first segment (caches refreshed) closer than 25 / zoom to press, or -1. */
    int findSegmentAt (std::vector<KwSegment>& segments, const KwStrokePoint& press, float zoom);

    /** The view rectangle of the two picture points, grown by 22 and then by 5 pixels. */
    juce::Rectangle<int> areaAround (const ToolCanvas& canvas, const KwStrokePoint& a, const KwStrokePoint& b);

    /** One drag step: in noEdit, a pointer more than 10 picture pixels from press appends a
        segment from press to pointer (cache refreshed), selects it and switches to secondEnd;
        firstEnd and secondEnd move that end, moveSegment moves both by pointer - lastPoint.
        @returns true when a segment was appended
    */
    bool dragStep (std::vector<KwSegment>& segments, int& selected, int& mode, const KwStrokePoint& press,
                   const KwStrokePoint& pointer, const KwStrokePoint& lastPoint);

    /** The segments (3-pixel grey (40, 40, 40) at alpha 100 under 1-pixel white at alpha 155) and,
        for the selected one, 10 x 10 discs on its midpoint and ends.
    */
    void paintSegments (juce::Graphics& g, const ToolCanvas& canvas, const std::vector<KwSegment>& segments, int selected);

    /** The button picture (an interface picture, decoded once) in the square around centre. */
    void paintButton (juce::Graphics& g, const juce::String& pictureName, juce::Point<float> centre);
}
