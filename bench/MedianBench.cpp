/*
 * Times the median filter on one grey mask at radii 12, 7 and 3, so the results show how its cost
 * changes with the radius. The picture is made before the timed loop, and the benchmarks register
 * themselves during static initialisation.
 */
#include "imaging/pixels/KwSmartPtr.h"
#include "imaging/filters/MedianFilter.h"
#include "support/TestPictures.h"

#include <benchmark/benchmark.h>

namespace
{
    /** The wet-edge map's median: the grey of a working-size picture, radius 12 (the largest). */
    void medianOfGrey (benchmark::State& state, int width, int height, int radius)
    {
        auto photo = TestPictures::makePhotoLike (width, height, 1);
        const KwImageAlphaByte grey (*photo.get());
        KwImageAlphaByte dest (width, height);

        for (auto _ : state)
        {
            medianFilterMask (grey, dest, radius);
            // Nothing reads dest afterwards, so without these two calls the optimiser could drop
            // the filter's writes.
            benchmark::DoNotOptimize (dest.getData());
            benchmark::ClobberMemory();
        }

        // Items are pixels, 1,502,501 a pass at 1501 x 1001, so the rate reads as pixels per
        // second.
        state.SetItemsProcessed (state.iterations() * std::int64_t (width) * height);
    }

    const bool registered = []
    {
        benchmark::RegisterBenchmark ("BM_Median/1501x1001/r12", medianOfGrey, 1501, 1001, 12)->Unit (benchmark::kMillisecond)->UseRealTime();
        // The preview's wet-edge radius with the default detail.
        benchmark::RegisterBenchmark ("BM_Median/1501x1001/r7", medianOfGrey, 1501, 1001, 7)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_Median/1501x1001/r3", medianOfGrey, 1501, 1001, 3)->Unit (benchmark::kMillisecond)->UseRealTime();
        return true;
    }();
}
