#include "layers/TwoTone.h"
#include "layers/Watercolor.h"
#include "support/TestPictures.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <tuple>

namespace
{
    template <class Effect>
    void renderEffect (benchmark::State& state, int width, int height)
    {
        BenchSupport::usePack();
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

    // The same pixel count in three shapes, at one and four megapixels: the processor time of
    // each should be within a small factor of the square's (a row or a column runs on fewer
    // cores, so its real time may be longer).
    for (const auto& [name, width, height] : { std::tuple { "1024x1024", 1024, 1024 }, std::tuple { "1x1048576", 1, 1048576 },
                                               std::tuple { "1048576x1", 1048576, 1 }, std::tuple { "2048x2048", 2048, 2048 },
                                               std::tuple { "1x4194304", 1, 4194304 }, std::tuple { "4194304x1", 4194304, 1 } })
        benchmark::RegisterBenchmark ((std::string ("BM_WatercolorRender/") + name).c_str(), renderEffect<Watercolor>, width, height)
            ->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

    return true;
}();
