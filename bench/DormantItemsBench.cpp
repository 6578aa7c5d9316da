/*
 * Times replaying stored brush strokes into a mask and rendering a group of ellipses into one. The
 * inputs are built before the loops from fixed random seeds and from fractions of the picture
 * size, so runs can be compared with each other. Both benchmarks keep one mask for all iterations,
 * and both are registered during static initialisation.
 */
#include "dormant/items/KwEllipse.h"
#include "imaging/brushes/ReplayStroke.h"
#include "imaging/pixels/RenderRandom.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
    /** 200 strokes of 100 points, diameter 60, every fourth one erasing: each a wandering line with
        the brush tools' default dab spacing (an eighth of the dab), kept inside the picture.
    */
    std::vector<KwStroke> wanderingStrokes (int width, int height)
    {
        // The fixed seed makes every run replay the same strokes. The draws happen in sequence, so
        // adding or reordering one changes all the strokes after it.
        RenderRandom random (2024);
        std::vector<KwStroke> strokes;

        for (int s = 0; s < 200; ++s)
        {
            std::vector<KwStrokePoint> points;
            float x = random.nextUnitFloat() * static_cast<float> (width);
            float y = random.nextUnitFloat() * static_cast<float> (height);
            float heading = random.nextUnitFloat() * 6.2831853f;

            for (int i = 0; i < 100; ++i)
            {
                points.emplace_back (x, y);
                // Turns by at most 0.3 radians either way per point, then moves 7.5 pixels, which
                // is 60 / 8.
                heading += (random.nextUnitFloat() - 0.5f) * 0.6f;
                x += std::cos (heading) * 7.5f;
                y += std::sin (heading) * 7.5f;

                // Reflects the heading at a side edge and pulls the point back inside: moving
                // right (0) becomes moving left (pi), and x 1503 becomes 1500 at width 1501. The
                // next line does the same for top and bottom, where negating the heading flips
                // only the vertical direction.
                if (x < 0.0f || x >= static_cast<float> (width))  { heading = 3.1415927f - heading; x = std::fmin (std::fmax (x, 0.0f), static_cast<float> (width - 1)); }
                if (y < 0.0f || y >= static_cast<float> (height)) { heading = -heading; y = std::fmin (std::fmax (y, 0.0f), static_cast<float> (height - 1)); }
            }

            KwStroke stroke (points, 0);
            stroke.diameter = 60.0f;
            stroke.softness = 1.0f;
            stroke.opacity = 1.0f;
            // Strokes 3, 7, 11 and so on get style 1, which makes 50 of the 200.
            stroke.strokeStyle = s % 4 == 3 ? 1 : 0;
            strokes.push_back (std::move (stroke));
        }

        return strokes;
    }

    void replay (benchmark::State& state, int width, int height)
    {
        const auto strokes = wanderingStrokes (width, height);
        KwImageAlphaByte mask (width, height);
        // Starts empty and is handed to every replay, so a brush left in it by one iteration is
        // there for the next.
        std::unique_ptr<KwBrush> brush;

        for (auto _ : state)
        {
            replayStroke (mask, strokes, brush);
            benchmark::DoNotOptimize (mask.getData());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * 200 * 100);
    }

    /** Four detail ellipses of the ellipse add-on's default size, combined into one mask. */
    void ellipseMask (benchmark::State& state, int width, int height)
    {
        // Integer division: 1501 x 1001 gives radii of 300 and 200.
        const KwStrokePoint radii (static_cast<float> (width / 5), static_cast<float> (height / 5));
        const std::vector<KwEllipse> ellipses {
            { { static_cast<float> (width / 2), static_cast<float> (height / 2) }, radii, 0.05, 0.4 },
            { { static_cast<float> (width / 4), static_cast<float> (height / 3) }, radii, -0.08, 0.4 },
            { { static_cast<float> (width * 3 / 4), static_cast<float> (height / 4) }, radii, 0.02, 0.4 },
            { { static_cast<float> (width / 3), static_cast<float> (height * 3 / 4) }, radii, 0.0, 0.4 },
        };
        KwImageAlphaByte mask (width, height);
        // Created once, so its sequence runs on across iterations instead of restarting.
        RenderRandom random (7);

        for (auto _ : state)
        {
            mask.fill (0);
            renderEllipses (mask, ellipses, false, random);
            benchmark::DoNotOptimize (mask.getData());
            benchmark::ClobberMemory();
        }

        // Widened before multiplying, so the pixel count is computed in 64 bits.
        state.SetItemsProcessed (state.iterations() * std::int64_t (width) * height);
    }

    const bool registered = []
    {
        benchmark::RegisterBenchmark ("BM_ReplayStroke/1501x1001", replay, 1501, 1001)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_EllipseMask/1501x1001", ellipseMask, 1501, 1001)->Unit (benchmark::kMillisecond)->UseRealTime();
        return true;
    }();
}
