/*
 * Picks the place of a call-out box by building one candidate per permitted side and comparing how
 * much of each lies outside the available area. The first that fits entirely is returned at once;
 * otherwise the least bad one is kept until the loop ends.
 */
#include "widgets/KwCallOutPlacement.h"

namespace
{
    /** Slides start so that [start, start + size) lies inside [low, high) when it can; a box
        larger than the range starts at low.
    */
    int slideInside (int start, int size, int low, int high) noexcept
    {
        // The lower bound is applied last, so it wins for an oversized box: size 300 in 0 to 200
        // with start 50 gives min(50, -100) = -100, then 0.
        return juce::jmax (low, juce::jmin (start, high - size));
    }

    juce::int64 areaOutside (juce::Rectangle<int> box, juce::Rectangle<int> available) noexcept
    {
        const auto inside = box.getIntersection (available);
        // Widened before multiplying, so that the areas of large boxes do not overflow int.
        return (juce::int64) box.getWidth() * box.getHeight() - (juce::int64) inside.getWidth() * inside.getHeight();
    }
}

KwCallOutPlacement KwCallOutPlacement::place (juce::Point<int> boxSize, juce::Rectangle<int> target,
                                              juce::Rectangle<int> available, bool verticalOnly)
{
    const int w = juce::jmax (0, boxSize.x), h = juce::jmax (0, boxSize.y);
    const bool limited = ! available.isEmpty();

    const Side order[] = { Side::below, Side::right, Side::left, Side::above };
    KwCallOutPlacement best;
    // Negative means no candidate has been kept yet; a real outside area is 0 or more.
    juce::int64 bestOutside = -1;

    for (auto side : order)
    {
        if (verticalOnly && (side == Side::right || side == Side::left))
            continue;

        KwCallOutPlacement candidate;
        candidate.side = side;
        const bool vertical = side == Side::below || side == Side::above;

        int x, y;
        if (vertical)
        {
            x = target.getCentreX() - w / 2;
            y = side == Side::below ? target.getBottom() : target.getY() - h;
            if (limited)
                x = slideInside (x, w, available.getX(), available.getRight());
            // The tip stays on the target while the box slides: a target centred at x = 30 with w
            // = 240 gives x = -90, slid to 0, and the tip remains at 30.
            candidate.tip = { juce::jlimit (x, x + w, target.getCentreX()), side == Side::below ? target.getBottom() : target.getY() };
        }
        else
        {
            x = side == Side::right ? target.getRight() : target.getX() - w;
            y = target.getCentreY() - h / 2;
            if (limited)
                y = slideInside (y, h, available.getY(), available.getBottom());
            candidate.tip = { side == Side::right ? target.getRight() : target.getX(), juce::jlimit (y, y + h, target.getCentreY()) };
        }
        candidate.bounds = { x, y, w, h };

        // Without a limit the outside area is 0, so the first side tried, below, is returned.
        const auto outside = limited ? areaOutside (candidate.bounds, available) : 0;
        if (outside == 0)
            return candidate;
        if (bestOutside < 0 || outside < bestOutside)
        {
            best = candidate;
            bestOutside = outside;
        }
    }
    return best;
}
