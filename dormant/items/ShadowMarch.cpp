#include "dormant/items/ShadowMarch.h"

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/RectCoords.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace ShadowMarch
{
namespace
{
    /** log2 of the tiles' growth: 0 below 2048 pixels, 1 below 4096, and so on. */
    int growthFor (int longerSide) noexcept
    {
        int growth = 0;

        while (growth < 8 && (longerSide >> (11 + growth)) > 0)
            ++growth;

        return growth;
    }

    constexpr int baseShifts[Relief::tileLevelCount] = { 7, 5, 3 };

    /** The positions and heights of one ray: step k is the start plus k steps. */
    struct Walk
    {
        const Ray& ray;
        float x0, y0, h0;
        float width, height;

        float x (int k) const noexcept       { return x0 + static_cast<float> (k) * ray.dx; }
        float y (int k) const noexcept       { return y0 + static_cast<float> (k) * ray.dy; }
        float h (int k) const noexcept       { return h0 + static_cast<float> (k) * ray.climb; }
        bool inside (int k) const noexcept
        {
            const float px = x (k), py = y (k);
            return px >= 0.0f && px < width && py >= 0.0f && py < height;
        }

        /** The first step from `from` on whose quantised height is above target; at most
            maxSteps + 1. Heights never fall along the ray, so the steps before stay at or below.
        */
        int firstStepAbove (int target, int from) const noexcept
        {
            const auto above = [this, target] (int j) { return quantise (h (j)) > target; };
            const float guess = ((static_cast<float> (target) + 1.0f) / 255.0f - h0) / ray.climb;
            int j = guess > static_cast<float> (from) ? static_cast<int> (std::min (guess, static_cast<float> (ray.maxSteps + 1))) : from;

            while (j > from && above (j - 1))
                --j;

            while (j <= ray.maxSteps && ! above (j))
                ++j;

            return j;
        }

        /** The first step after k outside the tile (of 2^shift pixels, inside the map) that holds
            the position of step k.
        */
        int firstStepOutsideTile (int k, int ix, int iy, int shift) const noexcept
        {
            const float left = static_cast<float> ((ix >> shift) << shift);
            const float top = static_cast<float> ((iy >> shift) << shift);
            const float right = std::min (left + static_cast<float> (1 << shift), width);
            const float bottom = std::min (top + static_cast<float> (1 << shift), height);
            const auto inTile = [&] (int j)
            {
                const float px = x (j), py = y (j);
                return px >= left && px < right && py >= top && py < bottom;
            };

            float estimate = static_cast<float> (ray.maxSteps + 1);

            if (ray.dx > 0.0f)      estimate = std::min (estimate, (right - x0) / ray.dx);
            else if (ray.dx < 0.0f) estimate = std::min (estimate, (x0 - left) / -ray.dx);
            if (ray.dy > 0.0f)      estimate = std::min (estimate, (bottom - y0) / ray.dy);
            else if (ray.dy < 0.0f) estimate = std::min (estimate, (y0 - top) / -ray.dy);

            int exit = std::max (k + 1, static_cast<int> (estimate));

            while (exit > k + 1 && ! inTile (exit - 1))
                --exit;

            while (exit <= ray.maxSteps && inTile (exit))
                ++exit;

            return exit;
        }

        /** The first step from k on at which the ray may touch a height of the range: k when it
            may at step k, INT_MAX when it is above the whole range (it only climbs).
        */
        int clearUntil (const Relief::Range& r, int quantisedHeight, int k) const noexcept
        {
            const int tol = ray.tolerance;
            int until = INT_MAX;
            const int bounds[2][2] = { { r.lowestA, r.highestA }, { r.lowestB, r.highestB } };

            for (const auto& b : bounds)
            {
                if (quantisedHeight > b[1] + tol)
                    continue;

                if (quantisedHeight < b[0] - tol)
                {
                    until = std::min (until, firstStepAbove (b[0] - tol - 1, k + 1));
                    continue;
                }

                return k;
            }

            return until;
        }
    };
}

int quantise (float v) noexcept
{
    return RectCoords::truncToInt (v * 255.0f);
}

Relief::Relief (const KwFloatMap& a, const KwFloatMap& b)
    : width (a.getWidth()), height (a.getHeight()),
      heights (static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 2)
{
    const int growth = growthFor (std::max (width, height));

    for (int level = 0; level < tileLevelCount; ++level)
    {
        auto& t = tileLevels[level];
        t.shift = baseShifts[level] + growth;
        t.columns = (width + (1 << t.shift) - 1) >> t.shift;
        t.rows = (height + (1 << t.shift) - 1) >> t.shift;
        t.ranges.assign (static_cast<std::size_t> (t.columns) * static_cast<std::size_t> (t.rows), { INT_MAX, INT_MIN, INT_MAX, INT_MIN });
    }

    // One band a row of the largest tiles: the smaller tiles nest in them, so each band owns
    // every range it writes.
    const int bandShift = tileLevels[0].shift;

    ParallelRows::run (tileLevels[0].rows, [&] (int, int t0, int t1)
    {
        for (int y = t0 << bandShift; y < std::min (t1 << bandShift, height); ++y)
        {
            const float* rowA = a.getRowPointer (y);
            const float* rowB = b.getRowPointer (y);
            int* out = heights.data() + static_cast<std::size_t> (y) * static_cast<std::size_t> (width) * 2;

            for (int x = 0; x < width; ++x)
            {
                const int qa = quantise (rowA[x]), qb = quantise (rowB[x]);
                out[2 * x] = qa;
                out[2 * x + 1] = qb;

                for (auto& t : tileLevels)
                {
                    auto& r = t.ranges[static_cast<std::size_t> (y >> t.shift) * static_cast<std::size_t> (t.columns) + static_cast<std::size_t> (x >> t.shift)];
                    r.lowestA = std::min (r.lowestA, qa);
                    r.highestA = std::max (r.highestA, qa);
                    r.lowestB = std::min (r.lowestB, qb);
                    r.highestB = std::max (r.highestB, qb);
                }
            }
        }
    });
}

bool isShadowed (const Ray& ray, const Relief& relief, float h0, int x, int y) noexcept
{
    const Walk walk { ray, static_cast<float> (x), static_cast<float> (y), h0,
                      static_cast<float> (relief.getWidth()), static_cast<float> (relief.getHeight()) };
    const int tol = ray.tolerance, tol3 = ray.farTolerance;
    const int* startHeights = relief.at (x, y);
    const int start = startHeights[0], base = startHeights[1];

    int sa = quantise (-65535.0f), sb = sa;
    int k = 0;

    const auto sampleAt = [&] (int j)
    {
        const int* s = relief.at (static_cast<int> (walk.x (j)), static_cast<int> (walk.y (j)));
        sa = s[0];
        sb = s[1];
    };

    // No step within the far tolerance of the start is far from it: none before the first step
    // above that can end the march in contact. Of the other ways to stop, the last step before
    // decides (heights and positions move one way).
    if (const int first = walk.firstStepAbove (start + tol3, 1); first > 1)
    {
        k = first - 1;

        if (k >= ray.maxSteps || walk.h (k) >= ray.highest || ! walk.inside (k))
            return false;

        sampleAt (k);
    }

    for (;;)
    {
        const float h = walk.h (k);
        const int qh = quantise (h);
        const bool contact = std::abs (qh - sa) <= tol || std::abs (qh - sb) <= tol;
        const bool far = std::abs (qh - start) > tol3 && std::abs (qh - base) > tol3;

        if (contact && far)
            return std::abs (qh - ray.quantisedLowest) > tol;

        if (h >= ray.highest || ! walk.inside (k) || k >= ray.maxSteps)
            return false;

        ++k;

        if (! walk.inside (k))
            continue;

        // Tiles whose heights all lie more than the tolerance away from the ray, below or above,
        // are crossed in one go: no step over them can be in contact.
        bool landedOutside = false;

        for (;;)
        {
            const int ix = static_cast<int> (walk.x (k)), iy = static_cast<int> (walk.y (k));
            const int climbed = quantise (walk.h (k));
            int exit = -1;

            for (int level = 0; level < Relief::tileLevelCount && exit < 0; ++level)
            {
                const auto& tiles = relief.tiles (level);
                const int until = walk.clearUntil (tiles.at (ix, iy), climbed, k);

                if (until > k)
                    exit = std::min (until, walk.firstStepOutsideTile (k, ix, iy, tiles.shift));
            }

            if (exit < 0)
                break;

            const int last = exit - 1;

            if (last >= ray.maxSteps || walk.h (last) >= ray.highest)
                return false;

            k = exit;

            if (! walk.inside (k))
            {
                // Step k left the map: it compares with the samples of the last step inside.
                sampleAt (k - 1);
                landedOutside = true;
                break;
            }
        }

        if (! landedOutside)
            sampleAt (k);
    }
}
}
