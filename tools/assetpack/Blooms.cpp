/*
 * Paints one grey mask of watercolour backruns for a given index and size. The index seeds a
 * random recipe of ellipses and strengths, so the same arguments give the same mask. Noise bends
 * the ellipse outlines into signed distances, and a second pass turns distance into tone around
 * the neutral value 127: paler inside, darker at the rim, with faint lines further in. A light
 * blur and rounding to bytes finish it.
 */
#include "Materials.h"

#include "Fields.h"

#include "imaging/pixels/KwImageAlphaByte.h"

#include <algorithm>
#include <cmath>

namespace AssetGen
{
    namespace
    {
        // An ellipse given by centre, size and direction. The radius holds across the angle, and
        // radius times stretch along it: radius 200 with stretch 1.5 reaches 300 along the angle.
        struct Backrun
        {
            float cx, cy;
            float radius;
            float stretch;     // elongation along the angle below
            float cosAngle, sinAngle;
        };

        struct BloomRecipe
        {
            std::vector<Backrun> shapes;
            float crinkle = 0.3f;      // cauliflower amplitude, relative to the radius
            float fingers = 0.3f;      // branching backrun fingers, relative to the radius
            float rimWidth = 6.0f;     // pixels
            float rimStrength = 90.0f;
            float paleStrength = 55.0f;
            int tideLines = 1;
            std::uint32_t seed = 1;
        };

        // The values come from one random sequence, so the order of the draws matters. Adding,
        // removing or moving a draw changes all values after it, and so the look of existing
        // blooms.
        BloomRecipe makeRecipe (int index, int width, int height)
        {
            BloomRecipe recipe;
            recipe.seed = static_cast<std::uint32_t> (index) * 7919u + 1013u;
            Rng rng (recipe.seed);
            const float size = static_cast<float> (std::min (width, height));
            const int count = rng.integer (1, index % 3 == 0 ? 5 : 3);

            for (int i = 0; i < count; ++i)
            {
                Backrun b;
                // The first shape dominates. With a short side of 1000 its radius is 220 to 380,
                // against 80 to 200 for the others, and its wider margin keeps the centre within
                // the middle 40 percent of each axis.
                const bool big = i == 0;
                b.radius = size * (big ? rng.range (0.22f, 0.38f) : rng.range (0.08f, 0.2f));
                const float margin = big ? 0.3f : 0.15f;
                b.cx = rng.range (margin, 1.0f - margin) * static_cast<float> (width);
                b.cy = rng.range (margin, 1.0f - margin) * static_cast<float> (height);
                b.stretch = rng.range (1.0f, 1.6f);
                const float angle = rng.range (0.0f, 3.14159f);
                b.cosAngle = std::cos (angle);
                b.sinAngle = std::sin (angle);
                recipe.shapes.push_back (b);
            }

            recipe.crinkle = rng.range (0.18f, 0.38f);
            recipe.fingers = rng.range (0.1f, 0.45f);
            // Scaled by the short side, so the rim keeps its proportion at other sizes: 3 to 9
            // pixels at 1000, 1.5 to 4.5 at 500.
            recipe.rimWidth = rng.range (3.0f, 9.0f) * size / 1000.0f;
            recipe.rimStrength = rng.range (70.0f, 115.0f);
            recipe.paleStrength = rng.range (35.0f, 70.0f);
            recipe.tideLines = rng.integer (0, 3);
            return recipe;
        }
    }

    KwRef<KwImageAlphaByte> makeBloom (int index, int width, int height)
    {
        const BloomRecipe recipe = makeRecipe (index, width, height);
        const float size = static_cast<float> (std::min (width, height));

        // The boundary of a backrun is fractal: lobes on lobes (the cauliflower) plus thin
        // fingers where the water ran along the paper. Both are shared by all shapes.
        const FractalNoise crinkle (size * 0.09f, 6, 0.62f, recipe.seed + 1);
        // Each noise field adds its own small offset to the recipe seed, so their patterns differ.
        // Recipe seeds of neighbouring indices lie 7919 apart, so these offsets never collide.
        const FractalNoise ridges (size * 0.12f, 4, 0.55f, recipe.seed + 2);
        // Starting at 0.5 cancels the centring done by addCoarseNoise, which leaves values of
        // roughly 0 to 1.
        Plane inner (width, height, 0.5f);
        addCoarseNoise (inner, FractalNoise (size * 0.05f, 4, 0.55f, recipe.seed + 3), 1.0f, 2);
        Plane gentle (width, height);
        addCoarseNoise (gentle, FractalNoise (size * 0.12f, 2, 0.5f, recipe.seed + 4), 1.0f, 4);

        // The furthest a rim can lie from its centre before stretching, taken over all shapes.
        // Radius 300 with crinkle 0.3 and fingers 0.4 gives 510.
        float reach = 0.0f;
        for (const auto& b : recipe.shapes)
            reach = std::max (reach, b.radius * (1.0f + recipe.crinkle + recipe.fingers));

        // Two signed distances to the rim (positive inside): the crinkled one draws the rim,
        // a calmer one the tide lines inside, which follow the overall shape only.
        Plane signedDistance (width, height);
        Plane calmDistance (width, height);

        forRows (height, [&] (int y)
        {
            float* row = signedDistance.row (y);

            for (int x = 0; x < width; ++x)
            {
                const float fx = static_cast<float> (x), fy = static_cast<float> (y);
                const float g = gentle.row (y)[x];
                float best = -1.0e9f;
                float calm = -1.0e9f;

                // Far from every shape the rim noise cannot matter.
                bool near = false;
                for (const auto& b : recipe.shapes)
                {
                    const float dx = fx - b.cx, dy = fy - b.cy;
                    near = near || dx * dx + dy * dy < (reach * b.stretch + 8.0f) * (reach * b.stretch + 8.0f);
                }

                if (! near)
                {
                    // Far deeper outside than one rim width, so the tone pass leaves these pixels
                    // at the neutral value.
                    row[x] = -reach;
                    calmDistance.row (y)[x] = -reach;
                    continue;
                }

                const float c = crinkle.sample (fx, fy) - 0.5f;
                // Ridges peak at 1 where the noise crosses 0.5. The eighth power below thins them
                // to narrow lines: 0.9 becomes about 0.43, but 0.5 only 0.004.
                const float ridge = 1.0f - std::abs (2.0f * ridges.sample (fx, fy) - 1.0f);
                const float ridge2 = ridge * ridge;
                const float ridge4 = ridge2 * ridge2;
                const float finger = ridge4 * ridge4;

                for (const auto& b : recipe.shapes)
                {
                    const float dx = fx - b.cx, dy = fy - b.cy;
                    // Turns the offset into the shape's own axes and shrinks the long one, so a
                    // plain circle test serves for the ellipse.
                    const float u = (dx * b.cosAngle + dy * b.sinAngle) / b.stretch;
                    const float v = -dx * b.sinAngle + dy * b.cosAngle;
                    const float distance = std::sqrt (u * u + v * v);
                    // Fingers only reach out from near the rim.
                    const float nearRim = std::max (0.0f, 1.0f - std::abs (distance - b.radius) / (b.radius * 0.6f));
                    // The noise moves the radius, then the distance is taken off. Radius 200,
                    // crinkle 0.3 and c at 0.25 without fingers put the rim at 230, so a pixel at
                    // distance 220 gets +10, inside.
                    const float phi = b.radius * (1.0f + recipe.crinkle * 2.0f * c + recipe.fingers * finger * nearRim) - distance;
                    // The maximum joins the shapes: where they overlap, no rim is drawn between
                    // them.
                    best = std::max (best, phi);
                    calm = std::max (calm, b.radius * (1.0f + recipe.crinkle * g) - distance);
                }

                row[x] = best;
                calmDistance.row (y)[x] = calm;
            }
        });

        auto mask = KwImageAlphaByte::create (width, height);

        if (mask == nullptr)
            return nullptr;

        const float rimWidth = recipe.rimWidth;
        const float tidePitch = size * 0.035f;

        Plane value (width, height);

        forRows (height, [&] (int y)
        {
            const float* phi = signedDistance.row (y);
            const float* calm = calmDistance.row (y);
            float* out = value.row (y);

            for (int x = 0; x < width; ++x)
            {
                const float d = phi[x];
                float m = 127.0f;

                // Beyond one rim width outside, the rim term has faded to about 2 percent, so
                // skipping it leaves no visible step.
                if (d > -rimWidth)
                {
                    // Pale interior: pigment pushed away, unevenly.
                    const float depth = smoothstep (0.0f, rimWidth * 6.0f, d);
                    const float unevenness = 0.7f + 0.6f * inner.row (y)[x];
                    m -= recipe.paleStrength * depth * unevenness;

                    // The dark rim where the pushed pigment dried, sharper outside than inside.
                    const float t = d / rimWidth;
                    // Both branches give 1 at the boundary, so they join smoothly. Half a rim
                    // width outside leaves 0.37, the same distance inside 0.64.
                    const float rim = t < 0.0f ? std::exp (-t * t * 4.0f) : std::exp (-t * 0.9f);
                    m += recipe.rimStrength * rim;

                    // Faint tide lines further in.
                    for (int k = 1; k <= recipe.tideLines; ++k)
                    {
                        // The spacing grows inwards. With a short side of 1000 the pitch is 35, so
                        // lines one to three lie at depths 49, 126 and 231. Dividing by k below
                        // makes each one fainter.
                        const float q = (calm[x] - static_cast<float> (k) * tidePitch * (1.0f + 0.4f * static_cast<float> (k))) / (rimWidth * 0.5f);
                        m += recipe.rimStrength * 0.22f / static_cast<float> (k) * std::exp (-q * q) * depth;
                    }
                }

                out[x] = m;
            }
        });

        boxBlur (value, 1, 1);

        forRows (height, [&] (int y)
        {
            const float* v = value.row (y);
            std::uint8_t* out = mask->getRowPointer (y);
            // Adding 0.5 rounds to the nearest integer, so 127.6 becomes 128. The clamp comes
            // before the cast, since a value such as 260 would otherwise wrap round to 4.
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<std::uint8_t> (std::clamp (static_cast<int> (v[x] + 0.5f), 0, 255));
        });

        return mask;
    }
}
