#include "imaging/filters/PaintAreaFilter.h"
#include "imaging/filters/WetEdgeMap.h"

#include "support/TestPictures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

namespace
{
    constexpr int benchWidth = 1501, benchHeight = 1126;

    /** A 500 x 500 octagon like the effect's brush. */
    KwRef<KwImageAlphaByte> makeOctagonBrush()
    {
        constexpr int side = 500;
        auto brush = KwImageAlphaByte::create (side, side);

        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                brush->getRowPointer (y)[x] = std::min (x, side - 1 - x) + std::min (y, side - 1 - y) >= side * 29 / 100 ? 255 : 0;

        return brush;
    }

    /** The work copy's window for a paintAreaSize, with the 1500 box. */
    float windowFor (float paintAreaSize)
    {
        const float c = static_cast<float> (benchWidth) / 1500.0f;
        return ((1.0f - paintAreaSize) * 10.0f + 9.0f) * c;
    }

    void runFilter (benchmark::State& state, float paintAreaSize)
    {
        const auto source = TestPictures::makePhotoLike (benchWidth, benchHeight, 11);
        const auto brush = makeOctagonBrush();
        auto work = source->createCopy();

        for (auto _ : state)
        {
            state.PauseTiming();
            std::memcpy (work->getPixels(), source->getPixels(), source->getByteCount());
            state.ResumeTiming();

            benchmark::DoNotOptimize (applyPaintAreaFilter (*work, *brush, windowFor (paintAreaSize)));
        }
    }

    void runWetEdgeMap (benchmark::State& state)
    {
        auto filtered = TestPictures::makePhotoLike (benchWidth, benchHeight, 11);
        applyPaintAreaFilter (*filtered, *makeOctagonBrush(), windowFor (0.5f));
        const KwImageAlphaByte grey (*filtered);
        KwImageAlphaByte scratch (grey), out (benchWidth, benchHeight);
        const float scale = static_cast<float> (benchWidth) / 1500.0f;

        for (auto _ : state)
        {
            state.PauseTiming();
            std::memcpy (scratch.getData(), grey.getData(), grey.getByteCount());
            state.ResumeTiming();

            // The mask builder's defaults: wetEdgeStrength and wetEdgeDetail 0.5.
            benchmark::DoNotOptimize (buildWetEdgeMap (scratch, out, 0.5f * 0.45f + 0.1f, 0.5f * 0.9f + 0.1f, scale));
        }
    }

    const bool registered = []
    {
        benchmark::RegisterBenchmark ("BM_PaintAreaFilter/1501x1126", runFilter, 0.5f)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
        benchmark::RegisterBenchmark ("BM_PaintAreaFilter/1501x1126/size0", runFilter, 0.0f)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
        benchmark::RegisterBenchmark ("BM_WetEdgeMap/1501x1126", runWetEdgeMap)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
        return true;
    }();
}
