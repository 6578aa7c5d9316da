#include "imaging/pixels/KwSmartPtr.h"
#include "imaging/filters/Resample.h"
#include "imaging/filters/ResampledRows.h"
#include "imaging/pixels/ParallelRows.h"
#include "support/TestPictures.h"

#include <random>

#include <benchmark/benchmark.h>

namespace
{
    /** Resamples a whole photo-like picture into a picture of another size, as opening a picture
        (into the working box) and the paint-area work copy (back to full size) do.
    */
    void resampleWhole (benchmark::State& state, int fromW, int fromH, int toW, int toH, int type)
    {
        auto source = TestPictures::makePhotoLike (fromW, fromH, 1);
        KwImageRgbaBytes dest (toW, toH);

        for (auto _ : state)
        {
            resampleRect (dest, *source.get(), source.get()->getFullRect(), dest.getFullRect(), type);
            benchmark::DoNotOptimize (dest.getPixels());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * std::int64_t (toW) * toH);
    }

    /** Enlarges a soft mask (smooth values with noise, as a bloom or the wet edges) to full
        size, as the render does with the bloom and the wet-edge mask.
    */
    void resampleMask (benchmark::State& state, int fromW, int fromH, int toW, int toH)
    {
        KwImageAlphaByte source (fromW, fromH);
        std::mt19937 random (3);

        for (int y = 0; y < fromH; ++y)
            for (int x = 0; x < fromW; ++x)
                source.getRowPointer (y)[x] = static_cast<std::uint8_t> (((x * 7 + y * 3) & 255) ^ (random() & 15));

        for (auto _ : state)
        {
            KwImageAlphaByte mask (source);
            benchmark::DoNotOptimize (resize (mask, toW, toH, ResampleType::bilinear));
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * std::int64_t (toW) * toH);
    }

    /** Makes every row of a picture enlarged to full size in bands, a cursor a band, as the
        render reads the paper (3000 x 2000) and the wash (1500 x 1000).
    */
    void resampledRows (benchmark::State& state, int fromW, int fromH, int toW, int toH)
    {
        auto source = TestPictures::makePhotoLike (fromW, fromH, 2);
        const ResampledRows rows (*source.get(), toW, toH, false, false);

        for (auto _ : state)
        {
            ParallelRows::run (toH, [&] (int, int y0, int y1)
            {
                ResampledRows::Cursor cursor (rows);

                for (int y = y0; y < y1; ++y)
                    benchmark::DoNotOptimize (rows.row (y, cursor));
            });
        }

        state.SetItemsProcessed (state.iterations() * std::int64_t (toW) * toH);
    }

    const bool registered = []
    {
        benchmark::RegisterBenchmark ("BM_Resample/6000x4000_to_1501x1001", resampleWhole, 6000, 4000, 1501, 1001, ResampleType::bilinear)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_Resample/1501x1001_to_6000x4000", resampleWhole, 1501, 1001, 6000, 4000, ResampleType::bilinear)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_Resample/6000x4000_to_1501x1001/area", resampleWhole, 6000, 4000, 1501, 1001, ResampleType::areaAverage)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_ResampleMask/1500x1000_to_6000x4000", resampleMask, 1500, 1000, 6000, 4000)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark ("BM_ResampledRows/3000x2000_to_6000x4000", resampledRows, 3000, 2000, 6000, 4000)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark ("BM_ResampledRows/1500x1000_to_6000x4000", resampledRows, 1500, 1000, 6000, 4000)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
        return true;
    }();
}
