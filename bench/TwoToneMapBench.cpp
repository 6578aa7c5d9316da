#include "imaging/pixels/PixelColour.h"
#include "layers/TwoToneMap.h"
#include "support/TestPictures.h"

#include <benchmark/benchmark.h>

namespace
{
    /** The two-tone map on a photo's tapped pixels at full size (3000 x 2000), on one band, so
        the figure is the processor time of the pass. Each iteration maps a fresh copy.
    */
    void mapPhoto (benchmark::State& state)
    {
        const auto photo = TestPictures::makePhotoLike (3000, 2000, 1);
        auto working = KwImageRgbaBytes::create (3000, 2000);

        for (auto _ : state)
        {
            state.PauseTiming();
            working->copyPixelsFrom (*photo);
            state.ResumeTiming();
            applyTwoToneMap (*working, PixelColour::pack (255, 40, 90, 200), PixelColour::pack (255, 220, 120, 30), 1);
            benchmark::DoNotOptimize (working->getRowPointer (0));
        }
    }
}

BENCHMARK (mapPhoto)->Name ("BM_TwoToneMap/3000x2000/oneBand")->Unit (benchmark::kMillisecond);
