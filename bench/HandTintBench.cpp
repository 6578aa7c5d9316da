// Hand-tint add-on benchmarks: the strokes stamped into a mask as a render meets them (100
// strokes of 200 points 2 px apart, diameter 40, resampled at diameter / 5), on the working
// picture and, after imageSizeChanged, on a full-size picture.

#include "dormant/tools/addons/HandTintBrushPointListAddon.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int workingWidth = 1501, workingHeight = 1001;

    // Start points and lengths keep every point inside the working picture: x stays below 30 +
    // 1000 + 398 = 1428 and y below 30 + 900 + 40 = 970.
    std::vector<KwHandTintStroke> benchStrokes()
    {
        std::vector<KwHandTintStroke> strokes;

        for (int i = 0; i < 100; ++i)
        {
            // The multipliers scatter the starts without a random generator; stroke 8 begins at x
            // 30 + 1096 % 1000 = 126.
            const float x0 = static_cast<float> (30 + (i * 137) % 1000);
            const float y0 = static_cast<float> (30 + (i * 71) % 900);
            const bool across = i % 2 == 0;
            std::vector<KwStrokePoint> points;

            for (int k = 0; k < 200; ++k)
            {
                const float t = static_cast<float> (k) * 2.0f;
                // Even strokes advance 2 pixels in x and 0.2 in y per point, odd ones 0.5 and 0.1.
                points.emplace_back (across ? x0 + t : x0 + t * 0.25f, across ? y0 + t * 0.1f : y0 + t * 0.1f * 0.5f);
            }

            KwHandTintStroke stroke (points, 0);
            stroke.diameter = 40.0f;
            stroke.strokeStyle = i % 10 == 9 ? 1 : 0;
            // One diameter per point, sized from the stroke's own list so that the two lengths
            // agree.
            stroke.brushDiameters.assign (stroke.points.size(), 40.0f);
            strokes.push_back (std::move (stroke));
        }

        return strokes;
    }

    void handTintRenderStrokes (benchmark::State& state, int width, int height)
    {
        HandTintBrushPointListAddon addon;
        addon.setStrokes (benchStrokes());

        KwImageRgbaBytes working (workingWidth, workingHeight), full (width, height);

        // Runs once, before timing and after setStrokes, so the add-on already holds the strokes
        // when it learns of the new size. At the working size there is no change to report.
        if (width != workingWidth || height != workingHeight)
            addon.imageSizeChanged (&working, &full);

        KwImageAlphaByte mask (width, height);

        for (auto _ : state)
        {
            // Clearing is timed too, and gives every iteration the same empty mask.
            mask.fill (0);
            addon.renderStrokes (mask, 0);
            benchmark::DoNotOptimize (mask.getData());
            benchmark::ClobberMemory();
        }

        // Items are strokes here, not points or pixels.
        state.SetItemsProcessed (state.iterations() * 100);
    }

    const bool registered = []
    {
        benchmark::RegisterBenchmark ("BM_HandTintRenderStrokes/1501x1001", handTintRenderStrokes, 1501, 1001)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_HandTintRenderStrokes/6000x4000", handTintRenderStrokes, 6000, 4000)->Unit (benchmark::kMillisecond)->UseRealTime();
        return true;
    }();
}
