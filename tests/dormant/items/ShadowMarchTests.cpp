/*
 * Compares the fast shadow march with a plain reference that visits one step after another. Each
 * seed builds a pair of relief maps from generated creases, and each light direction then marches
 * from every pixel with both methods and counts where they disagree. The ray's climb and
 * tolerances are derived from the value range of the first map, so the relief has to be rendered
 * before a ray can be set up.
 */
#include "dormant/items/CreaseRelief.h"
#include "dormant/items/ShadowMarch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
    /** The march one step at a time, as the shading describes it. */
    bool marchStepByStep (const ShadowMarch::Ray& ray, const KwFloatMap& a, const KwFloatMap& b, int x, int y)
    {
        using ShadowMarch::quantise;
        const float w = static_cast<float> (a.getWidth()), h = static_cast<float> (a.getHeight());
        const float h0 = a.getValue (x, y);
        const int start = quantise (h0), base = quantise (b.getValue (x, y));
        // Both surfaces start far below the relief, because at step 0 the ray stands on its own
        // pixel and must not count as touching it.
        int sa = quantise (-65535.0f), sb = sa;

        for (int k = 0;; ++k)
        {
            const float px = static_cast<float> (x) + static_cast<float> (k) * ray.dx;
            const float py = static_cast<float> (y) + static_cast<float> (k) * ray.dy;
            const float height = h0 + static_cast<float> (k) * ray.climb;
            const bool inside = px >= 0.0f && px < w && py >= 0.0f && py < h;

            // A step outside the map keeps the last surface values read inside. The contact test
            // below still runs once with them before the march ends.
            if (k > 0 && inside)
            {
                sa = quantise (a.getValue (static_cast<int> (px), static_cast<int> (py)));
                sb = quantise (b.getValue (static_cast<int> (px), static_cast<int> (py)));
            }

            const int qh = quantise (height);
            const bool contact = std::abs (qh - sa) <= ray.tolerance || std::abs (qh - sb) <= ray.tolerance;
            const bool far = std::abs (qh - start) > ray.farTolerance && std::abs (qh - base) > ray.farTolerance;

            // The first contact far enough from both starting heights decides the result. It is a
            // shadow only if the ray is clear of the lowest level there, so touching flat ground
            // does not darken a pixel.
            if (contact && far)
                return std::abs (qh - ray.quantisedLowest) > ray.tolerance;

            if (height >= ray.highest || ! inside || k >= ray.maxSteps)
                return false;
        }
    }
}

TEST (ShadowMarch, CrossingTilesGivesTheStepByStepResult)
{
    for (int seed = 0; seed < 4; ++seed)
    {
        SCOPED_TRACE (seed);
        const int w = 150 + seed * 37, h = 100 + seed * 29;
        KwFloatMap a (w, h), b (w, h);
        std::vector<KwSegment> segments;
        std::vector<KwCreaseData> creases;

        for (int i = 0; i < 5; ++i)
        {
            // A repeatable fraction from 0 to 0.999 in place of a random number. For seed 0, i = 0
            // and salt 1 it is 1299709 % 1000 = 709, so 0.709, and the first x is 106.35 on a
            // width of 150.
            const auto at = [&] (int salt) { return static_cast<float> ((seed * 7919 + i * 104729 + salt * 1299709) % 1000) / 1000.0f; };
            segments.push_back ({ { at (1) * static_cast<float> (w), at (2) * static_cast<float> (h) },
                                  { at (3) * static_cast<float> (w), at (4) * static_cast<float> (h) } });
            KwCreaseData c;
            const int types[4] = { 0, 1, 2, 9 };
            c.mCreaseType = types[(i + seed) % 4];
            c.mDepth = 0.3f + 0.1f * static_cast<float> (i);
            c.mWidth = c.mCreaseType >= 2 ? 10.0f + static_cast<float> (i) * 5.0f : 0.2f + 0.05f * static_cast<float> (i);
            c.mWayup = (i + seed) % 2;
            c.mBumps = 0.5f;
            c.mUneven = 0.3f;
            c.mFrequency = 30.0f;
            creases.push_back (c);
        }

        renderCreaseRelief (a, &b, segments, creases, nullptr, { 0.0f, 0.0f, static_cast<float> (w - 1), static_cast<float> (h - 1) });
        const ShadowMarch::Relief relief (a, b);
        const auto range = valueRange (a);

        for (int light = 0; light < 4; ++light)
        {
            const float angle = static_cast<float> (light) * 1.7f + static_cast<float> (seed) * 0.3f;
            const float length = 0.3f + static_cast<float> (light) * 0.6f;      // shorter and longer than a pixel
            ShadowMarch::Ray ray;
            ray.dx = std::cos (angle) * std::max (length, 1.0f);
            ray.dy = std::sin (angle) * std::max (length, 1.0f);
            // A step is at least one pixel long, so a shorter light length makes the climb steeper
            // instead. At length 0.3 each step climbs 1 / 76.5 of the range, at 1.5 it climbs 1 /
            // 255.
            ray.climb = (range.y - range.x) / 255.0f / std::min (length, 1.0f);
            ray.tolerance = static_cast<int> (2.0f * ray.climb * 255.0f);
            ray.farTolerance = static_cast<int> (2.0f * ray.climb * 3.0f * 255.0f);
            ray.highest = range.y;
            ray.quantisedLowest = ShadowMarch::quantise (range.x);
            // From the lowest to the highest value a ray needs about 255 steps at most, so 260
            // leaves the height limit to end the march first.
            ray.maxSteps = 260;

            int differences = 0, shadowed = 0;

            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const bool fast = ShadowMarch::isShadowed (ray, relief, a.getValue (x, y), x, y);
                    differences += fast != marchStepByStep (ray, a, b, x, y) ? 1 : 0;
                    shadowed += fast ? 1 : 0;
                }

            EXPECT_EQ (differences, 0) << "light " << light;
            // Without this check, two marches that never find a shadow would agree and pass.
            EXPECT_GT (shadowed, 0) << "light " << light;
        }
    }
}
