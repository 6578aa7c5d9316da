#include "imaging/pixels/KwSmartPtr.h"
#include "imaging/filters/Resample.h"
#include "support/TestPictures.h"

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

    const bool registered = []
    {
        benchmark::RegisterBenchmark ("BM_Resample/6000x4000_to_1501x1001", resampleWhole, 6000, 4000, 1501, 1001, ResampleType::bilinear)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_Resample/1501x1001_to_6000x4000", resampleWhole, 1501, 1001, 6000, 4000, ResampleType::bilinear)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_Resample/6000x4000_to_1501x1001/area", resampleWhole, 6000, 4000, 1501, 1001, ResampleType::areaAverage)->Unit (benchmark::kMillisecond)->UseRealTime();
        return true;
    }();
}
