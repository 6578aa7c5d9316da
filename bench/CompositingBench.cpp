/*
 * Measures pixel passes over whole pictures and the row kernels behind the watercolour composite.
 * The picture passes go through one shared runner, which restores the input outside the timed
 * section and hands the pass the picture together with its paper and mask. The composite is timed
 * for whole pictures, overlay and composite together, and again with each of the two steps alone
 * on wide rows. Kernel benchmarks take the kernel number as an argument and skip themselves when
 * the processor cannot run it.
 */
#include "imaging/pixels/ColourAdjustments.h"
#include "imaging/pixels/ColourRangeAdjustment.h"
#include "imaging/pixels/Compositing.h"
#include "layers/WatercolorBloom.h"
#include "layers/WatercolorComposite.h"
#include "support/TestPictures.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    using Rgba = KwRef<KwImageRgbaBytes>;

    /** The picture passes of the watercolour render, at the working size (1501 x 1001) and at a
        full-size photo (6000 x 4000). Each iteration works on a fresh copy of the picture.
    */
    struct Pictures
    {
        // The photo is the unchanged original, and working is the copy that passes may overwrite.
        Rgba photo, paper, working;
        KwRef<KwImageAlphaByte> mask;

        Pictures (int w, int h)
            : photo (TestPictures::makePhotoLike (w, h, 1)),
              paper (TestPictures::makePhotoLike (w, h, 2)),
              working (KwImageRgbaBytes::create (w, h)),
              mask (KwImageAlphaByte::create (w, h))
        {
            // The XOR pattern covers all 256 mask values within each aligned 256 x 256 block, so
            // table lookups and special cases for 0 or 255 are all met. For example, x 5 and y 3
            // give 6, and x 300 and y 0 give 44.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    mask->getRowPointer (y)[x] = static_cast<std::uint8_t> ((x ^ y) & 255);
        }

        // Overwrites the one working picture instead of allocating another, so a reference from an
        // earlier call sees the restored pixels too.
        KwImageRgbaBytes& fresh() { working->copyPixelsFrom (*photo); return *working; }
    };

    // Expects the width and height as the first two benchmark arguments and a pass callable with
    // the picture and the Pictures it came from. The pictures are built once, before the loop.
    template <typename Pass>
    void runPass (benchmark::State& state, Pass&& pass)
    {
        Pictures pictures (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));

        for (auto _ : state)
        {
            // The copy is kept off the clock. It is needed because the passes work in place:
            // repeated multiplying, for instance, would darken the picture further each time and
            // so change the input being measured.
            state.PauseTiming();
            auto& picture = pictures.fresh();
            state.ResumeTiming();
            pass (picture, pictures);
            benchmark::ClobberMemory();
        }

        // Counts pixels, so the reported rate can be compared between sizes: 1501 x 1001 adds
        // 1,502,501 items per iteration.
        state.SetItemsProcessed (state.iterations() * state.range (0) * state.range (1));
    }
}

static void BM_MultiplyBlend (benchmark::State& state)
{
    // The picture is both source and destination, so the pass has to tolerate reading and writing
    // the same pixels.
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
    // The second parameter is unnamed because this pass needs neither paper nor mask; the runner
    // still builds them, outside the timing.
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

// The watercolour's last pass over one picture's rows on one thread, through one kernel (0 scalar,
// 1 SSE2, 2 x86-64-v3, 3 x86-64-v4): the paper overlay and its grey, then the composite.
static void BM_WatercolorCompositeRows (benchmark::State& state)
{
    const auto kernel = static_cast<WatercolorComposite::Kernel> (state.range (2));

    // Checked before anything is allocated, because running a kernel with unsupported instructions
    // would crash the process.
    if (! WatercolorComposite::isAvailable (kernel))
    {
        state.SkipWithError ("kernel not available");
        return;
    }

    Pictures pictures (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    const int width = pictures.photo->getWidth(), height = pictures.photo->getHeight();
    const BlendPixels::MultiplyWeights weights;
    const BlendPixels::Desaturation grey { 0.25f, 0.5f, 0.25f, 1.0f };
    const BlendPixels::MaskMultiplyTable wetEdges (0.75f);
    // One row of scratch space each, reused for every y: the overlay step fills them and the
    // composite step reads them straight afterwards.
    std::vector<std::uint32_t> overlayRow (static_cast<std::size_t> (width)), greyRow (overlayRow.size());

    WatercolorComposite::Params params;
    params.tint = true;
    params.tintAmount = 0.2f;
    params.weights = &weights;
    params.wetEdges = &wetEdges;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto& picture = pictures.fresh();
        state.ResumeTiming();

        for (int y = 0; y < height; ++y)
        {
            WatercolorComposite::OverlayRow overlay;
            overlay.paper = pictures.paper->getRowPointer (y);
            // The untouched photo stands in for the tinted wash, read as one 32-bit value per
            // pixel.
            overlay.tintedWash = reinterpret_cast<const std::uint32_t*> (pictures.photo->getRowPointer (y));
            overlay.weights = &weights;
            overlay.grey = &grey;
            overlay.overlay = overlayRow.data();
            overlay.overlayGrey = greyRow.data();
            overlay.width = width;
            // Has to come before the composite of the same row, which reads the overlay and grey
            // values written here.
            WatercolorComposite::makeOverlay (overlay, kernel);

            WatercolorComposite::Row row;
            row.out = picture.getRowPointer (y);
            // Alpha is taken from the row being written, so the composite runs in place on the
            // fresh copy.
            row.alphaSource = row.out;
            row.grey = greyRow.data();
            row.overlay = overlayRow.data();
            row.edges = pictures.mask->getRowPointer (y);
            row.width = width;
            WatercolorComposite::run (params, row, kernel);
        }

        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * state.range (0) * state.range (1));
}

// The arguments are width, height and kernel; the item count uses only the first two. Kernel 0 is
// not registered at this size.
BENCHMARK (BM_WatercolorCompositeRows)->Args ({ 1501, 1001, 1 })->Args ({ 1501, 1001, 2 })->Args ({ 1501, 1001, 3 })
    ->Unit (benchmark::kMillisecond)->UseRealTime();

namespace
{
    /** Rows of a full-size photo's width for the row kernels on their own: 64 rows of the
        photo-like pictures, run in turn, so that the data is not one row kept in the cache.
    */
    struct FullWidthRows
    {
        static constexpr int rows = 64;
        Pictures pictures { 6000, rows };
        const BlendPixels::MultiplyWeights weights;
        const BlendPixels::Desaturation grey { 0.25f, 0.5f, 0.25f, 1.0f };
        const BlendPixels::MaskMultiplyTable wetEdges { 0.75f };
        // Declaration order matters: greys takes its size from overlays, and members are
        // initialised in the order they are declared.
        std::vector<std::uint32_t> overlays, greys;

        // Prepares every overlay and grey row with the scalar kernel, so the composite benchmark
        // starts from the same input whichever kernel it times. Each buffer holds 6000 * 64 =
        // 384,000 values.
        FullWidthRows() : overlays (std::size_t (6000 * rows)), greys (overlays.size())
        {
            for (int y = 0; y < rows; ++y)
                WatercolorComposite::makeOverlay (overlayRow (y), WatercolorComposite::Kernel::scalar);
        }

        // Describes row y without computing anything. The pointers lead into this object's own
        // buffers, so the result must not outlive it; row 2, for example, writes from index
        // 12,000.
        WatercolorComposite::OverlayRow overlayRow (int y)
        {
            WatercolorComposite::OverlayRow overlay;
            overlay.paper = pictures.paper->getRowPointer (y);
            overlay.tintedWash = reinterpret_cast<const std::uint32_t*> (pictures.photo->getRowPointer (y));
            overlay.weights = &weights;
            overlay.grey = &grey;
            overlay.overlay = overlays.data() + y * 6000;
            overlay.overlayGrey = greys.data() + y * 6000;
            overlay.width = 6000;
            return overlay;
        }
    };

    bool skipsUnavailable (benchmark::State& state, WatercolorComposite::Kernel kernel)
    {
        if (WatercolorComposite::isAvailable (kernel))
            return false;

        state.SkipWithError ("kernel not available");
        return true;
    }
}

// The paper overlay and its grey for 6000-pixel rows on one thread, through one kernel (as above).
static void BM_WatercolorOverlayRow (benchmark::State& state)
{
    const auto kernel = static_cast<WatercolorComposite::Kernel> (state.range (0));

    if (skipsUnavailable (state, kernel))
        return;

    FullWidthRows rows;
    int y = 0;

    for (auto _ : state)
    {
        WatercolorComposite::makeOverlay (rows.overlayRow (y), kernel);
        // Steps through rows 0 to 63 and then returns to 0.
        y = (y + 1) % FullWidthRows::rows;
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * 6000);
}

// The composite of 6000-pixel rows on one thread, through one kernel, with the tint on. Each
// row composites its own output again, so later passes see the earlier passes' pixels.
static void BM_WatercolorCompositeRow (benchmark::State& state)
{
    const auto kernel = static_cast<WatercolorComposite::Kernel> (state.range (0));

    if (skipsUnavailable (state, kernel))
        return;

    FullWidthRows rows;
    // Copied once, not per iteration, so no pausing of the timer disturbs these very short
    // measurements.
    auto& picture = rows.pictures.fresh();
    WatercolorComposite::Params params;
    params.tint = true;
    params.tintAmount = 0.2f;
    params.weights = &rows.weights;
    params.wetEdges = &rows.wetEdges;
    int y = 0;

    for (auto _ : state)
    {
        WatercolorComposite::Row row;
        row.out = picture.getRowPointer (y);
        // Alpha comes from the untouched photo here, so it stays the same however often the output
        // row has been composited.
        row.alphaSource = rows.pictures.photo->getRowPointer (y);
        row.grey = rows.greys.data() + y * 6000;
        row.overlay = rows.overlays.data() + y * 6000;
        row.edges = rows.pictures.mask->getRowPointer (y);
        row.width = 6000;
        WatercolorComposite::run (params, row, kernel);
        y = (y + 1) % FullWidthRows::rows;
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * 6000);
}

BENCHMARK (BM_WatercolorOverlayRow)->Arg (0)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_WatercolorCompositeRow)->Arg (0)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMicrosecond);

// Expands to calls chained onto the registration in front of it, which is why it begins with an
// arrow. Real time is measured because the main thread's processor time would miss work done on
// other threads.
#define MORVANE_BLEND_SIZES ->Args ({ 1501, 1001 })->Args ({ 6000, 4000 })->Unit (benchmark::kMillisecond)->UseRealTime()

BENCHMARK (BM_MultiplyBlend) MORVANE_BLEND_SIZES;
BENCHMARK (BM_OverlayBlend) MORVANE_BLEND_SIZES;
BENCHMARK (BM_MultiplyThroughMask) MORVANE_BLEND_SIZES;
BENCHMARK (BM_DesaturateFrom) MORVANE_BLEND_SIZES;
BENCHMARK (BM_ShiftHueInto) MORVANE_BLEND_SIZES;
BENCHMARK (BM_ApplySaturationAdjustment) MORVANE_BLEND_SIZES;
BENCHMARK (BM_CompositeOver) MORVANE_BLEND_SIZES;
BENCHMARK (BM_BloomPass) MORVANE_BLEND_SIZES;
