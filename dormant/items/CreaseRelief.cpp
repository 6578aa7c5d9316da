/*
 * Adds the relief of creases, folds and ramps to a float height map, and optionally to a second
 * map of the same size. Each segment is paired with the crease data at the same index and turned
 * into a CreasePlan, which holds the constants and the pixel box to write. The plans are then
 * drawn in parallel bands of rows, with creaseRow for types 0 and 1 and rampRow for types 2 and 9.
 * Values are added to what the maps already hold, so overlapping creases build up.
 */
#include "dormant/items/CreaseRelief.h"

#include "imaging/filters/Resample.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/RectCoords.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** One crease made ready for the pixel loops: its geometry, profile constants and the
        inclusive pixel box it writes.
    */
    struct CreasePlan
    {
        KwCreaseData data;           // a set-up copy: the noise is sampled from it
        int type = 0;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        float dx = 0, dy = 0, length = 1;
        float sign = -1;
        float radius = 0;            // o
        float r2 = 0, core = 0, g = 0, sevenG = 0;     // types 0 and 1
        float strength = 0;          // type 2: k; type 9: 1.45 x depth x 7
        float unit = 1;              // c
        // Inclusive bounds; the defaults describe an empty box.
        int left = 0, right = -1, top = 0, bottom = -1;
    };

    bool isFinitePoint (const KwStrokePoint& p) noexcept
    {
        return std::isfinite (p.x) && std::isfinite (p.y);
    }

    /** The crease's plan, or false when it draws nothing. */
    bool makePlan (CreasePlan& plan, const KwSegment& segment, const KwCreaseData& crease,
                   int width, int height, const KwFloatRect& clip)
    {
        // Infinite or NaN coordinates would spoil the distances and the conversion of the box to
        // integers.
        if (! isFinitePoint (segment.mPt1) || ! isFinitePoint (segment.mPt2))
            return false;

        const int type = crease.mCreaseType;

        if (type != 0 && type != 1 && type != 2 && type != 9)
            return false;

        KwSegment s (segment.mPt1, segment.mPt2);
        s.updateGeometry();

        // The noise is configured on the plan's copy, so the caller's crease data stays unchanged.
        plan.data = crease;
        configureCreaseNoise (plan.data, s);

        plan.type = type;
        plan.x1 = s.mPt1.x;
        plan.y1 = s.mPt1.y;
        plan.x2 = s.mPt2.x;
        plan.y2 = s.mPt2.y;
        plan.dx = static_cast<float> (s.dx);
        plan.dy = static_cast<float> (s.dy);
        plan.length = static_cast<float> (s.length);
        plan.sign = crease.mWayup != 0 ? 1.0f : -1.0f;

        const float longer = static_cast<float> (std::max (width, height));
        // Ties the noise scale and the core width to the map's size: a longer side of 2048 gives a
        // unit of 2, so the pattern grows with the map.
        plan.unit = longer / 1024.0f;

        int lastColumn = width - 1, lastRow = height - 1;
        int o = 0;

        if (type == 0 || type == 1)
        {
            float g = 0, h = 0;

            if (type == 0)
            {
                // With mDepth and mWidth both 0.5, g is 0.0625 and h is 0.20625; on a map whose
                // longer side is 1024 the radius becomes 512 * 0.20625, truncated to 105.
                g = crease.mDepth * 0.1f + 0.0125f;
                h = crease.mWidth * 0.2f + 0.1f + g * 0.1f;
            }
            else
            {
                h = crease.mWidth * 0.5f + 0.125f;
                g = (crease.mDepth * 0.85f + 0.15f) * (crease.mWidth + 1.0f) * 0.5f;
            }

            o = RectCoords::truncToInt (longer * 0.5f * h);
            plan.g = g;
            plan.sevenG = 7.0f * g;
            // These two types leave the map's last column and last row untouched.
            lastColumn = width - 2;
            lastRow = height - 2;
        }
        else
        {
            // Ramps take mWidth directly as a radius in pixels, without scaling it by the map's
            // size.
            o = RectCoords::truncToInt (crease.mWidth);
            plan.strength = type == 2 ? (crease.mDepth * 0.5f + 0.5f) * 7.0f
                                      : 1.45f * crease.mDepth * 7.0f;
        }

        // A radius of 0 has no profile (the ramps would divide by it).
        if (o < 1)
            return false;

        plan.radius = static_cast<float> (o);

        if (type == 0 || type == 1)
        {
            // The profile ends at three quarters of the radius, and distances are later measured
            // as fractions of that reach. With a radius of 100 and a unit of 1, the reach is 75
            // and core is 0.03, or 2.25 pixels.
            const float reach = plan.radius * 0.75f;
            plan.r2 = reach * reach;
            plan.core = 3.0f * plan.unit / plan.radius;
        }

        // The box may start before the map (a crease near its left or top edge, a clip rectangle
        // reaching below 0): it is clamped to the first column and row.
        plan.left   = std::max ({ RectCoords::truncToInt (clip.left),   RectCoords::truncToInt (std::min (plan.x1, plan.x2) - plan.radius), 0 });
        // Right and bottom are inclusive, so the clip's own last column and row are still drawn.
        plan.right  = std::min ({ RectCoords::truncToInt (clip.right),  lastColumn, RectCoords::truncToInt (std::max (plan.x1, plan.x2) + plan.radius) });
        plan.top    = std::max ({ RectCoords::truncToInt (clip.top),    RectCoords::truncToInt (std::min (plan.y1, plan.y2) - plan.radius), 0 });
        plan.bottom = std::min ({ RectCoords::truncToInt (clip.bottom), lastRow, RectCoords::truncToInt (std::max (plan.y1, plan.y2) + plan.radius) });

        return plan.left <= plan.right && plan.top <= plan.bottom;
    }

    /** One row of a crease or fold (types 0 and 1). */
    void creaseRow (const CreasePlan& p, int y, float* mainRow, float* secondRow,
                    const KwImageAlphaByte* mask, float mapWidth, float mapHeight)
    {
        const KwCreaseData& c = p.data;
        const bool bumps = c.mBumps != 0.0f;
        const bool uneven = c.mUneven != 0.0f;
        const float fy = static_cast<float> (y);
        const float py = fy - p.y1;
        const float ey = fy - p.y2;

        for (int x = p.left; x <= p.right; ++x)
        {
            const float fx = static_cast<float> (x);
            const float px = fx - p.x1;
            // The pixel's position along the segment picks the distance: to the first end before
            // it, to the second end beyond it, to the line between. From (0, 0) to (10, 0), pixel
            // (13, 4) has t = 13, so q is 3 * 3 + 4 * 4 = 25.
            const float t = (px * p.dx + py * p.dy) / p.length;
            float q;

            if (t < 0.0f)
            {
                q = px * px + py * py;
            }
            else if (t > p.length)
            {
                const float ex = fx - p.x2;
                q = ex * ex + ey * ey;
            }
            else
            {
                const float e = (py * p.dx - px * p.dy) / p.length;
                q = e * e;
            }

            // Compares squares, which spares the root for pixels out of reach. Those that remain
            // have d below 1, so u stays positive before the noise is applied.
            if (q >= p.r2)
                continue;

            float d = std::sqrt (q / p.r2);

            if (d < p.core)
            {
                if (bumps)
                {
                    // Uses d before it is rounded below, so the bumps are strongest on the centre
                    // line and fade to 0 at the core's edge. They go into the main map only.
                    const float fall = 1.0f - d / p.core;
                    const float noise = c.noise.sample (fx * 0.15f / p.unit, fy * 0.15f / p.unit);
                    mainRow[x] -= (noise - 0.5f) * (fall * fall) * p.sign * c.mBumps * p.g;
                }

                // Rounds off the sharp bottom: the centre gets half of core instead of 0, and at r
                // = 1 the result is core again, so the profile joins without a step.
                const float r = d / p.core;
                d = (r * r * 0.5f + 0.5f) * p.core;
            }

            if (uneven && mask != nullptr && d < 1.0f)
            {
                // The mask is sampled at the matching relative position, so its size may differ
                // from the map's.
                const float m = static_cast<float> (sample (*mask, fx * static_cast<float> (mask->getWidth()) / mapWidth,
                                                                   fy * static_cast<float> (mask->getHeight()) / mapHeight, ResampleType::bilinear));
                // The seventh power keeps this near the centre line. With d = 0.1, m = 255 and
                // mUneven = 1, the factor is 1 - 0.478, so d drops to about 0.052 and the relief
                // gets stronger; the clamp keeps d from turning negative.
                const float a = 1.0f - d;
                const float a2 = a * a, a4 = a2 * a2;
                d = d * (1.0f - std::clamp (a4 * a2 * a * m / 255.0f * c.mUneven, 0.0f, 1.0f));
            }

            float u = 1.0f - d;

            // A gentle variation in strength: a noise value of 1 with mUneven = 1 scales u by 1 -
            // 0.0625 = 0.9375.
            if (uneven)
                u = u * (1.0f - (c.noise.sample (fx * 0.0085f / p.unit, fy * 0.0085f / p.unit) - 0.5f) * 0.5f * c.mUneven * 0.25f);

            // The cube makes the relief fall off quickly: u = 0.5 leaves an eighth of the centre
            // height 7g.
            const float v = u * u * u * p.sign * p.sevenG;
            mainRow[x] += v;

            if (secondRow != nullptr)
                secondRow[x] += v;
        }
    }

    /** One row of a ramp (types 2 and 9). */
    void rampRow (const CreasePlan& p, int y, float* mainRow, float* secondRow)
    {
        const KwCreaseData& c = p.data;
        const bool oneSided = p.type == 2;
        const bool uneven = oneSided && c.mUneven != 0.0f;
        const float py = static_cast<float> (y) - p.y1;

        for (int x = p.left; x <= p.right; ++x)
        {
            const float px = static_cast<float> (x) - p.x1;
            // Signed distance to the endless line through the segment. There are no end caps here,
            // so a ramp is cut off only by the plan's box.
            const float e = (py * p.dx - px * p.dy) / p.length;

            // Type 2 draws on the negative side only; pixels exactly on the line are skipped too.
            if (oneSided && ! (e < 0.0f))
                continue;

            // The ramp is 0 at the line and rises to its full height at the radius, then stays
            // level: with a radius of 10, a distance of 5 gives 0.125.
            const float a = std::clamp (std::abs (e / p.radius), 0.0f, 1.0f);
            float z = a * a * a;

            if (oneSided)
            {
                z = std::min (z, 1.0f);

                if (uneven)
                {
                    // The noise is read in the ramp's own directions, along and across, so its
                    // pattern turns with the segment. Its effect fades towards the radius, where
                    // the factor is 1.45: with a = 0.5, noise 0.5 and mUneven = 1 it is 1.45 -
                    // 0.175 = 1.275.
                    const float along = (py * p.dy + px * p.dx) / p.length;
                    const float noise = c.noise.sample (along * 0.0075f / p.unit, e * 0.0075f / p.unit);
                    z = z * (1.45f - noise * 1.75f * c.mUneven * 0.4f * std::max (1.0f - a, 0.0f));
                }
            }

            const float v = z * p.strength * p.sign;
            mainRow[x] += v;

            if (secondRow != nullptr)
                secondRow[x] -= v * 0.25f;
        }
    }
}

void renderCreaseRelief (KwFloatMap& mainMap, KwFloatMap* secondMap,
                         const std::vector<KwSegment>& segments, const std::vector<KwCreaseData>& creases,
                         const KwImageAlphaByte* mask, const KwFloatRect& clip)
{
    if (! mainMap.isValid())
        return;

    const int width = mainMap.getWidth(), height = mainMap.getHeight();

    // Both maps are written with the same row and column indices, so a second map of another size
    // is left out while the main map is still drawn.
    if (secondMap != nullptr && (secondMap->getWidth() != width || secondMap->getHeight() != height))
        secondMap = nullptr;

    if (mask != nullptr && ! mask->isValid())
        mask = nullptr;

    // Entries without a partner at the end of the longer list are ignored.
    const std::size_t count = std::min (segments.size(), creases.size());
    std::vector<CreasePlan> plans;
    plans.reserve (count);
    // Collects the rows touched by any plan, so the bands cover only those.
    int top = height, bottom = -1;

    for (std::size_t i = 0; i < count; ++i)
    {
        CreasePlan plan;

        if (makePlan (plan, segments[i], creases[i], width, height, clip))
        {
            top = std::min (top, plan.top);
            bottom = std::max (bottom, plan.bottom);
            plans.push_back (std::move (plan));
        }
    }

    if (plans.empty())
        return;

    const float mapWidth = static_cast<float> (width), mapHeight = static_cast<float> (height);

    // Each band runs every crease over its own rows, in list order.
    ParallelRows::run (bottom - top + 1, [&] (int, int firstRow, int endRow)
    {
        for (const auto& plan : plans)
        {
            // Band rows count from top and endRow is exclusive: with top = 100, a band from 20 to
            // 40 covers map rows 120 to 139. Cutting each plan to its band keeps a thread out of
            // its neighbours' rows.
            const int y0 = std::max (plan.top, top + firstRow);
            const int y1 = std::min (plan.bottom, top + endRow - 1);

            for (int y = y0; y <= y1; ++y)
            {
                float* mainRow = mainMap.getRowPointer (y);
                float* secondRow = secondMap != nullptr ? secondMap->getRowPointer (y) : nullptr;

                if (plan.type == 0 || plan.type == 1)
                    creaseRow (plan, y, mainRow, secondRow, mask, mapWidth, mapHeight);
                else
                    rampRow (plan, y, mainRow, secondRow);
            }
        }
    });
}
