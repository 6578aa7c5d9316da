#pragma once

#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/pixels/KwFloatRect.h"

#include <cmath>

/** The stepping of the brush tools' drags: dabs every spacing pixels along the line from the
    last dab towards the pointer.
*/
namespace BrushSpacing
{
    /** The most dabs one pointer event stamps; a longer line spreads them evenly over itself. */
    constexpr int maxDabsPerEvent = 10000;

    /** The smallest spacing honoured; a smaller or non-finite one gives way to the default. */
    constexpr float minSpacing = 0.1f;

    /** The owner's spacing when usable, else the default dab width x 0.125 (at least minSpacing). */
    float usableSpacing (float ownerSpacing, int dabWidth) noexcept;

    /** The steps of one drag event: count dabs, each step pixels further along the line.
        count is int(distance / spacing) limited to maxDabsPerEvent; when the limit applies, the
        step grows so that the dabs still reach the end of the line. 0 dabs when the distance is
        below the spacing or not finite.
    */
    struct Steps
    {
        int count = 0;
        float step = 0.0f;
    };

    Steps stepsFor (float distance, float spacing) noexcept;

    /** The point step x i along the unit direction (dx, dy) from `from`, pressure 1, no pen data. */
    inline KwStrokePoint along (const KwStrokePoint& from, float dx, float dy, float step, int i) noexcept
    {
        return { from.x + dx * step * (float) i, from.y + dy * step * (float) i };
    }

    /** The dab rectangle of the brush tools: (x - h, y - h, x + h, y + h) with h = dabWidth / 2
        (integer division) + extra.
    */
    inline KwFloatRect dabRect (const KwStrokePoint& p, int dabWidth, int extra) noexcept
    {
        const float h = (float) (dabWidth / 2 + extra);
        return { p.x - h, p.y - h, p.x + h, p.y + h };
    }

    /** Grows a by b; the initial "empty" bounds (50000, 50000, -50000, -50000) take b whole. */
    void unite (KwFloatRect& a, const KwFloatRect& b) noexcept;

    /** The bounds a press starts from: (50000, 50000, -50000, -50000). */
    inline KwFloatRect emptyBounds() noexcept { return { 50000.0f, 50000.0f, -50000.0f, -50000.0f }; }

    /** One drag event of the stamping brushes: when target lies at least spacing from current,
        stamp (a callable taking a point, returning whether it stamped) is called every step
        along the line, current becomes target (the rest of the distance is dropped) and true is
        returned; changed then holds the union of the stamped dabs' rectangles (dab width / 2 +
        extra around each), or stays emptyBounds() when nothing could be stamped. Otherwise
        nothing happens and false is returned.
    */
    template <class Stamp>
    bool stampAlong (KwStrokePoint& current, const KwStrokePoint& target, float spacing, int dabWidth, int extra,
                     KwFloatRect& changed, Stamp&& stamp)
    {
        const float dx = target.x - current.x;
        const float dy = target.y - current.y;
        const float distance = std::sqrt (dx * dx + dy * dy);
        const auto steps = stepsFor (distance, spacing);

        if (steps.count < 1)
            return false;

        changed = emptyBounds();

        for (int i = 1; i <= steps.count; ++i)
        {
            const auto p = along (current, dx / distance, dy / distance, steps.step, i);

            if (stamp (p))
                unite (changed, dabRect (p, dabWidth, extra));
        }

        current = target;
        return true;
    }

    /** What one pointer event of the stamping brush tools works on. */
    struct Stroke
    {
        KwStrokePoint& current;   ///< where the last dab of the stroke went
        KwFloatRect& bounds;      ///< the union of the stroke's dab rectangles
        int dabWidth;
        int extra;                ///< pixels added around each dab's rectangle
    };

    /** A single dab (a press's, or the closing one of a release whose drag placed none): stamp
        (a callable taking a point, returning whether it stamped) at p; when it stamped, p's dab
        rectangle grows the stroke's bounds and goes to render (a callable taking the rectangle).
        @returns whether it stamped
    */
    template <class Stamp, class Render>
    bool stampSingle (const Stroke& stroke, const KwStrokePoint& p, Stamp&& stamp, Render&& render)
    {
        if (! stamp (p))
            return false;

        const auto rect = dabRect (p, stroke.dabWidth, stroke.extra);
        unite (stroke.bounds, rect);
        render (rect);
        return true;
    }

    /** A drag event: stampAlong from the stroke's current point towards target; the rectangle of
        the dabs stamped, when any were, grows the stroke's bounds and goes to render.
        @returns true when the step reached the spacing (the current point moved to target)
    */
    template <class Stamp, class Render>
    bool stampTowards (const Stroke& stroke, const KwStrokePoint& target, float spacing, Stamp&& stamp, Render&& render)
    {
        auto changed = emptyBounds();

        if (! stampAlong (stroke.current, target, spacing, stroke.dabWidth, stroke.extra, changed, stamp))
            return false;

        if (changed != emptyBounds())
        {
            unite (stroke.bounds, changed);
            render (changed);
        }

        return true;
    }
}
