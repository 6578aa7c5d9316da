#include "layers/TwoTone.h"
#include "layers/Watercolor.h"
#include "support/TestPictures.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// Renders use the generated asset pack: MORVANE_ASSET_PACK when set, else the build's Morvane.bin.
namespace
{
    void usePack()
    {
        if (std::getenv ("MORVANE_ASSET_PACK") == nullptr)
            setenv ("MORVANE_ASSET_PACK", MORVANE_BINARY_DIR "/Morvane.bin", 0);
    }

    template <class Effect>
    void renderEffect (benchmark::State& state, int width, int height)
    {
        usePack();
        auto input = TestPictures::makePhotoLike (width, height, 3);

        Effect layer;
        layer.setRenderSeed (1);
        LayerRenderContext context;
        context.input = input.get();
        context.base = input.get();
        context.scale = static_cast<float> (std::max (width, height)) / 1024.0f;

        // The first render loads the paper, wash and bloom at this size; like the program's
        // later renders, the timed ones reuse them.
        layer.render (context);

        for (auto _ : state)
        {
            layer.render (context);
            benchmark::DoNotOptimize (layer.getOutputCache());
        }
    }
}

const bool registered = []
{
    benchmark::RegisterBenchmark ("BM_WatercolorRender/1501x1001", renderEffect<Watercolor>, 1501, 1001)
        ->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark ("BM_WatercolorRender/6000x4000", renderEffect<Watercolor>, 6000, 4000)
        ->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
    benchmark::RegisterBenchmark ("BM_TwoToneRender/6000x4000", renderEffect<TwoTone>, 6000, 4000)
        ->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
    return true;
}();
