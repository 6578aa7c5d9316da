/*
 * Times the stages that turn a photo into flat paint areas: the whole filter at two area sizes,
 * the mask on one-pixel-wide and one-pixel-high pictures, the wet-edge map, and the group pick by
 * itself on each instruction set. The first three work on seeded photo-like pictures and the
 * shared octagon brush, while the pick runs on synthetic histograms. Inputs that a pass may change
 * are restored with the clock paused, so every pass of those three starts from the same pixels.
 */
#include "imaging/filters/PaintAreaFilter.h"
#include "imaging/filters/PaintAreaHistogram.h"
#include "imaging/filters/PaintAreaMask.h"
#include "imaging/filters/WetEdgeMap.h"

#include "support/TestPictures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

namespace
{
    constexpr int benchWidth = 1501, benchHeight = 1126;

    /** A 500 x 500 octagon like the effect's brush. */
    KwRef<KwImageAlphaByte> makeOctagonBrush()
    {
        constexpr int side = 500;
        auto brush = KwImageAlphaByte::create (side, side);

        // The distances to the nearest vertical and horizontal edge are added, and pixels below
        // 145 (500 * 29 / 100) stay clear, which cuts each corner diagonally. On row 0 the brush
        // is opaque from x = 145 to 354; from row 145 to 354 it spans the full width.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                brush->getRowPointer (y)[x] = std::min (x, side - 1 - x) + std::min (y, side - 1 - y) >= side * 29 / 100 ? 255 : 0;

        return brush;
    }

    /** The work copy's window for a paintAreaSize, with the 1500 box. */
    float windowFor (float paintAreaSize)
    {
        // Scales the window with the picture's width relative to 1500. At size 0.5 the window is
        // 14 * 1.00067, about 14.01; at size 0 it is about 19.01, so a smaller paintAreaSize gives
        // a larger window.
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
            // The filter works in place, so without this copy each later pass would filter an
            // already flattened picture. The copy fits because work was made from source and has
            // the same byte count.
            std::memcpy (work->getPixels(), source->getPixels(), source->getByteCount());
            state.ResumeTiming();

            benchmark::DoNotOptimize (applyPaintAreaFilter (*work, *brush, windowFor (paintAreaSize)));
        }
    }

    /** The whole mask of a picture one pixel wide or one pixel high (60,000 pixels either way):
        both should cost about the same, as their pixel counts are the same. */
    void runNarrowMask (benchmark::State& state, int width, int height)
    {
        const auto source = TestPictures::makePhotoLike (width, height, 11);
        const auto brush = makeOctagonBrush();

        for (auto _ : state)
        {
            state.PauseTiming();
            // A fresh copy, a null mask and a generator seeded alike keep one pass from inheriting
            // anything from the one before, so all passes do the same work.
            auto picture = source->createCopy();
            KwRef<KwImageAlphaByte> mask;
            RenderRandom random (7);
            state.ResumeTiming();

            benchmark::DoNotOptimize (buildPaintAreaMask (*picture, mask, *brush, 0.5f, 0.5f, 0.0f, 1.5f, 0.0f, true, random));
        }
    }

    void runWetEdgeMap (benchmark::State& state)
    {
        auto filtered = TestPictures::makePhotoLike (benchWidth, benchHeight, 11);
        // The map is timed on filtered pixels rather than on the raw photo, using the same size
        // 0.5 window as the first filter benchmark.
        applyPaintAreaFilter (*filtered, *makeOctagonBrush(), windowFor (0.5f));
        const KwImageAlphaByte grey (*filtered);
        KwImageAlphaByte scratch (grey), out (benchWidth, benchHeight);
        const float scale = static_cast<float> (benchWidth) / 1500.0f;

        for (auto _ : state)
        {
            state.PauseTiming();
            // The builder gets scratch as a writable image, so it is refilled from grey before
            // each pass.
            std::memcpy (scratch.getData(), grey.getData(), grey.getByteCount());
            state.ResumeTiming();

            // The mask builder's defaults: wetEdgeStrength and wetEdgeDetail 0.5.
            benchmark::DoNotOptimize (buildWetEdgeMap (scratch, out, 0.5f * 0.45f + 0.1f, 0.5f * 0.9f + 0.1f, scale));
        }
    }

    /** The group pick alone, on windows of the preview's size (about 180 pixels each over some
        30 luminance bins, as on a photo) that differ by a few pixels from pick to pick. */
    void runPick (benchmark::State& state, PaintAreaHistogram::PickPath path)
    {
        using namespace PaintAreaHistogram;

        // Relies on PickPath being ordered from the least to the most capable path. The check
        // comes before the limit is set, so this early return leaves nothing to undo.
        if (path > fastestPickPath())
        {
            state.SkipWithError ("this processor has no such pick");
            return;
        }

        // The limit has to be in place before chooseGroupPick() runs, since that call returns the
        // function timed below.
        limitPickForTests (path);
        const auto pick = chooseGroupPick();
        auto pairs = std::make_unique<PairHistogram[]> (pairsPerGroup);
        WeightTable weights (180);

        std::mt19937 random (7);
        constexpr std::size_t pixels = 180, swaps = 16, windows = 2 * pairsPerGroup;
        struct Pixel { int lum; std::uint32_t argb; };
        std::vector<Pixel> pool (4096);

        // Luminances run from 100 to 131, which gives the 32 neighbouring bins. The colour's upper
        // 24 bits are random and its low byte is fixed at 1; the constant seed makes the same pool
        // in every run.
        for (auto& p : pool)
            p = { 100 + static_cast<int> (random() % 32u), static_cast<std::uint32_t> ((random() & 0xffffff00u) | 1u) };

        // Each PairHistogram holds two windows, the second starting 7 pixels after the first, and
        // the next pair starts 14 further on. Neighbouring windows therefore share 173 of their
        // 180 pixels.
        for (std::size_t k = 0; k < pairsPerGroup; ++k)
        {
            pairs[k].clear();

            for (std::size_t i = 0; i < pixels; ++i)
            {
                pairs[k].add<0> (pool[i + 14 * k].lum, pool[i + 14 * k].argb);
                pairs[k].add<1> (pool[i + 14 * k + 7].lum, pool[i + 14 * k + 7].argb);
            }
        }

        std::uint8_t colours[windows][4] = {};
        std::uint8_t* out[windows];

        for (std::size_t k = 0; k < windows; ++k)
            out[k] = colours[k];

        // Runs on across passes instead of restarting, so the swaps walk through the whole pool.
        // Indices wrap at 4096: at next = 4000 the entering pixel is 4180 % 4096 = 84. With 16
        // swaps a pass, one round takes 256 passes.
        std::size_t next = 0;

        for (auto _ : state)
        {
            // Pixels leave and enter as when the windows move one column, then all are picked.
            for (std::size_t i = 0; i < swaps; ++i, ++next)
            {
                const auto& leaving = pool[next % pool.size()];
                const auto& entering = pool[(next + pixels) % pool.size()];

                for (std::size_t k = 0; k < pairsPerGroup; ++k)
                {
                    pairs[k].remove<0> (leaving.lum, leaving.argb);
                    pairs[k].add<0> (entering.lum, entering.argb);
                }
            }

            pick (pairs.get(), weights, out);
            benchmark::DoNotOptimize (colours);
        }

        // The limit is global state, so it is lifted here to keep it from reaching benchmarks that
        // run later.
        unlimitPickForTests();
    }

    const bool registered = []
    {
        // Processor time is measured for the whole process, so work done on other threads counts
        // too, while UseRealTime bases the iteration count on elapsed time. The pick benchmarks
        // below keep the default timing.
        benchmark::RegisterBenchmark ("BM_PaintAreaFilter/1501x1126", runFilter, 0.5f)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
        benchmark::RegisterBenchmark ("BM_PaintAreaFilter/1501x1126/size0", runFilter, 0.0f)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
        benchmark::RegisterBenchmark ("BM_PaintAreaMask/1x60000", runNarrowMask, 1, 60000)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
        benchmark::RegisterBenchmark ("BM_PaintAreaMask/60000x1", runNarrowMask, 60000, 1)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
        benchmark::RegisterBenchmark ("BM_WetEdgeMap/1501x1126", runWetEdgeMap)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
        benchmark::RegisterBenchmark ("BM_PaintAreaPick/SSE2", runPick, PaintAreaHistogram::PickPath::sse2);
        benchmark::RegisterBenchmark ("BM_PaintAreaPick/AVX", runPick, PaintAreaHistogram::PickPath::avx);
        benchmark::RegisterBenchmark ("BM_PaintAreaPick/AVX-512", runPick, PaintAreaHistogram::PickPath::avx512);
        return true;
    }();
}
