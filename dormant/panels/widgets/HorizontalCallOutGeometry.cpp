/*
 * Decides on which side of a target a box goes, and where, from plain numbers alone. Each side
 * offers a vertical line of possible box centres, which is clamped into the area that keeps the
 * box inside. The point of it nearest the target is scored by its distance from the target's edge,
 * and the lower score sets the bounds. A separate rule sizes the brush disc.
 */
#include "dormant/panels/widgets/HorizontalCallOutGeometry.h"

#include <cmath>

namespace
{
    using PointF = juce::Point<float>;

    PointF clampInto (PointF p, const juce::Rectangle<float>& area) noexcept
    {
        return { juce::jlimit (area.getX(), area.getRight(), p.x), juce::jlimit (area.getY(), area.getBottom(), p.y) };
    }

    /** The point of segment (a, b) nearest to c; a segment of length 0 gives a. */
    PointF nearestOnSegment (PointF a, PointF b, PointF c) noexcept
    {
        const auto d = b - a;
        const float lengthSquared = d.x * d.x + d.y * d.y;
        if (lengthSquared <= 0.0f)
            return a;
        const float t = juce::jlimit (0.0f, 1.0f, ((c.x - a.x) * d.x + (c.y - a.y) * d.y) / lengthSquared);
        return a + d * t;
    }

    /** Whether the vertical segment at x from y0 to y1 touches or crosses area. */
    bool verticalSegmentMeets (float x, float y0, float y1, const juce::Rectangle<float>& area) noexcept
    {
        // The ends may come in either order: reach is negative when hh is below 2 * border, which
        // puts start below end.
        return x >= area.getX() && x <= area.getRight()
            && juce::jmax (y0, y1) >= area.getY() && juce::jmin (y0, y1) <= area.getBottom();
    }
}

HorizontalCallOutPlacement placeHorizontalCallOut (juce::Point<int> contentSize, int border, float arrowSize,
                                                   juce::Rectangle<int> target, juce::Rectangle<int> available)
{
    const int w = contentSize.x + 2 * border, h = contentSize.y + 2 * border;
    const int hw = w / 2, hh = h / 2;
    // Content 150 wide with border 20 and no arrow gives hw 95 and offset 75, so the box overlaps
    // the target by its border and the content starts at the target's edge.
    const float offset = (float) hw - ((float) border - arrowSize);
    const float reach = (float) (hh - 2 * border);

    // If the box is larger than available, this area shrinks to size 0 and the box keeps
    // available's left or top edge, overrunning the opposite one.
    const auto centreArea = available.reduced (hw, hh).toFloat();
    const PointF targetCentre ((float) (target.getX() + target.getWidth() / 2), (float) (target.getY() + target.getHeight() / 2));

    struct Candidate { juce::Point<int> tip; float lineX; bool onRight; };
    const int midY = target.getY() + target.getHeight() / 2;
    const Candidate candidates[] = {
        { { target.getRight(), midY }, (float) target.getRight() + offset, true },
        { { target.getX(), midY }, (float) target.getX() - offset, false },
    };

    HorizontalCallOutPlacement result;
    float nearest = 1.0e9f;
    for (const auto& candidate : candidates)
    {
        const PointF start (candidate.lineX, (float) candidate.tip.y - reach);
        const PointF end (candidate.lineX, (float) candidate.tip.y + reach);
        const auto p = nearestOnSegment (clampInto (start, centreArea), clampInto (end, centreArea), targetCentre);

        float distance = p.getDistanceFrom (candidate.tip.toFloat());
        // Without the penalty a clamped line could win by lying over the target. With the centre
        // limited to x 95..305 and a target from x 300 to 360, the right line at 435 clamps to 305
        // and scores 55 + 1000, while the left line at 225 scores 75 and wins.
        if (! verticalSegmentMeets (candidate.lineX, start.y, end.y, centreArea))
            distance += 1000.0f;

        if (distance < nearest)
        {
            nearest = distance;
            result.targetPoint = candidate.tip;
            result.onRight = candidate.onRight;
            result.bounds = { (int) (p.x - (float) hw), (int) (p.y - (float) hh), w, h };
        }
    }
    return result;
}

float brushDiscDiameter (int brushSize, float zoom) noexcept
{
    return (float) brushSize * zoom * 0.9f - 2.0f;
}
