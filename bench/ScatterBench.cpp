#include "imaging/filters/Scatter.h"

#include <benchmark/benchmark.h>

namespace
{
    /** The wet-edge mask's scatter at a 24 MP photo's size (the largest move of a full-size render
        with the smallest paint areas), on one band, so the figure is the pass's processor time.
    */
    void scatterFullSize (benchmark::State& state)
    {
        auto mask = KwImageAlphaByte::create (6000, 4000);

        for (int y = 0; y < mask->getHeight(); ++y)
            for (int x = 0; x < mask->getWidth(); ++x)
                mask->getRowPointer (y)[x] = static_cast<std::uint8_t> ((x * 7) ^ (y * 3));

        for (auto _ : state)
        {
            RenderRandom random (5);
            scatterRandomly (*mask, 5.86f, random, 1);
            benchmark::DoNotOptimize (mask->getRowPointer (0));
        }
    }
}

BENCHMARK (scatterFullSize)->Name ("BM_Scatter/6000x4000/oneBand")->Unit (benchmark::kMillisecond)->Iterations (3);
