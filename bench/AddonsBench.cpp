// Layer add-on benchmarks: the ellipse add-on's mask as a render meets it (four ellipses,
// radii x 1.2, combined), built by prepareMask from the copy taken when the render starts.

#include "dormant/tools/addons/EllipseAddon.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "layers/LayerRenderContext.h"

#include <benchmark/benchmark.h>

namespace
{
    void ellipseAddonMask (benchmark::State& state, int width, int height)
    {
        EllipseAddon addon;
        addon.maskEnabled = true;
        const KwStrokePoint radii (static_cast<float> (width / 5), static_cast<float> (height / 5));
        addon.getEllipses() = {
            { { static_cast<float> (width / 2), static_cast<float> (height / 2) }, radii, 0.05, 0.4 },
            { { static_cast<float> (width / 4), static_cast<float> (height / 3) }, radii, -0.08, 0.4 },
            { { static_cast<float> (width * 3 / 4), static_cast<float> (height / 4) }, radii, 0.02, 0.4 },
            { { static_cast<float> (width / 3), static_cast<float> (height * 3 / 4) }, radii, 0.0, 0.4 },
        };
        addon.ellipsesChanged();   // publishes the list for the render

        KwImageRgbaBytes input (width, height);
        LayerRenderContext context;
        context.input = &input;

        for (auto _ : state)
        {
            addon.prepareMask (context);
            benchmark::DoNotOptimize (addon.getMask()->getData());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * std::int64_t (width) * height);
    }

    const bool registered = []
    {
        benchmark::RegisterBenchmark ("BM_EllipseAddonMask/1501x1001", ellipseAddonMask, 1501, 1001)->Unit (benchmark::kMillisecond)->UseRealTime();
        return true;
    }();
}
