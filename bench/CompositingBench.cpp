#include "imaging/pixels/ColourAdjustments.h"
#include "imaging/pixels/ColourRangeAdjustment.h"
#include "imaging/pixels/Compositing.h"
#include "layers/WatercolorBloom.h"
#include "support/TestPictures.h"

#include <benchmark/benchmark.h>

namespace
{
    using Rgba = KwRef<KwImageRgbaBytes>;

    /** The picture passes of the watercolour render, at the working size (1501 x 1001) and at a
        full-size photo (6000 x 4000). Each iteration works on a fresh copy of the picture.
    */
    struct Pictures
    {
        Rgba photo, paper, working;
        KwRef<KwImageAlphaByte> mask;

        Pictures (int w, int h)
            : photo (TestPictures::makePhotoLike (w, h, 1)),
              paper (TestPictures::makePhotoLike (w, h, 2)),
              working (KwImageRgbaBytes::create (w, h)),
              mask (KwImageAlphaByte::create (w, h))
        {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    mask->getRowPointer (y)[x] = static_cast<std::uint8_t> ((x ^ y) & 255);
        }

        KwImageRgbaBytes& fresh() { working->copyPixelsFrom (*photo); return *working; }
    };

    template <typename Pass>
    void runPass (benchmark::State& state, Pass&& pass)
    {
        Pictures pictures (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));

        for (auto _ : state)
        {
            state.PauseTiming();
            auto& picture = pictures.fresh();
            state.ResumeTiming();
            pass (picture, pictures);
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * state.range (0) * state.range (1));
    }
}

static void BM_MultiplyBlend (benchmark::State& state)
{
    runPass (state, [] (KwImageRgbaBytes& p, Pictures& q) { multiplyBlend (p, p, *q.paper); });
}

static void BM_OverlayBlend (benchmark::State& state)
{
    runPass (state, [] (KwImageRgbaBytes& p, Pictures& q) { overlayBlend (p, p, *q.paper); });
}

static void BM_MultiplyThroughMask (benchmark::State& state)
{
    runPass (state, [] (KwImageRgbaBytes& p, Pictures& q) { multiplyThroughMask (p, p, *q.mask, 0.75f); });
}

static void BM_DesaturateFrom (benchmark::State& state)
{
    runPass (state, [] (KwImageRgbaBytes& p, Pictures& q) { desaturateFrom (p, *q.paper, 0.25f, 0.5f, 0.25f, 1.0f); });
}

static void BM_ShiftHueInto (benchmark::State& state)
{
    runPass (state, [] (KwImageRgbaBytes& p, Pictures&) { shiftHueInto (p, p, 0.4f); });
}

static void BM_ApplySaturationAdjustment (benchmark::State& state)
{
    runPass (state, [] (KwImageRgbaBytes& p, Pictures&) { applySaturationAdjustment (p, p, 0.75); });
}

static void BM_CompositeOver (benchmark::State& state)
{
    runPass (state, [] (KwImageRgbaBytes& p, Pictures& q) { compositeOver (p, *q.paper); });
}

// The bloom of the watercolour's last pass: each pixel's lightness moved through the mask, its
// hue and saturation kept. One thread (the pass is the last one's per-pixel share).
static void BM_BloomPass (benchmark::State& state)
{
    runPass (state, [] (KwImageRgbaBytes& p, Pictures& q) { applyBloomPass (p, *q.mask, 0.5f, false, 1); });
}

#define MORVANE_BLEND_SIZES ->Args ({ 1501, 1001 })->Args ({ 6000, 4000 })->Unit (benchmark::kMillisecond)->UseRealTime()

BENCHMARK (BM_MultiplyBlend) MORVANE_BLEND_SIZES;
BENCHMARK (BM_OverlayBlend) MORVANE_BLEND_SIZES;
BENCHMARK (BM_MultiplyThroughMask) MORVANE_BLEND_SIZES;
BENCHMARK (BM_DesaturateFrom) MORVANE_BLEND_SIZES;
BENCHMARK (BM_ShiftHueInto) MORVANE_BLEND_SIZES;
BENCHMARK (BM_ApplySaturationAdjustment) MORVANE_BLEND_SIZES;
BENCHMARK (BM_CompositeOver) MORVANE_BLEND_SIZES;
BENCHMARK (BM_BloomPass) MORVANE_BLEND_SIZES;
