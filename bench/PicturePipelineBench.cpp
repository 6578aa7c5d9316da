#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/formats/PngFormat.h"
#include "imaging/pixels/Compositing.h"
#include "layers/Watercolor.h"
#include "support/TestPictures.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <tuple>

// The whole picture pipeline as a user meets it: a photo-like JPEG decoded from memory by the
// program's own loader, painted with Watercolor at full resolution (a fresh layer, so the paper,
// wash and bloom are loaded and scaled as in a first render), and encoded to JPEG in memory as a
// JPEG save does it.
namespace
{
    const juce::MemoryBlock& photoJpeg (int width, int height)
    {
        static std::map<std::pair<int, int>, juce::MemoryBlock> made;
        auto& block = made[{ width, height }];

        if (block.isEmpty())
        {
            auto photo = TestPictures::makePhotoLike (width, height, 3);
            juce::Image image;
            toImage (*photo, image);
            juce::MemoryOutputStream out (block, false);
            JPEGImageFormat().writeImageToStream (image, out);
        }

        return block;
    }

    /** A photo-like PNG of the size, made once. */
    const juce::MemoryBlock& photoPng (int width, int height)
    {
        static std::map<std::pair<int, int>, juce::MemoryBlock> made;
        auto& block = made[{ width, height }];

        if (block.isEmpty())
        {
            auto photo = TestPictures::makePhotoLike (width, height, 3);
            juce::MemoryOutputStream out (block, false);
            PNGImageFormat::writePicture (*photo, {}, out);
        }

        return block;
    }

    /** The batch job's pipeline on one picture file in memory: decoded, painted and encoded
        again in the same format (a JPEG flattened onto white and encoded from the rows in place,
        as a JPEG save does). PNG takes any shape; a JPEG holds at most 65,500 pixels a side.
    */
    void pipeline (benchmark::State& state, const juce::MemoryBlock& file, bool asJpeg, int width, int height)
    {
        BenchSupport::usePack();

        for (auto _ : state)
        {
            auto input = loadPictureFromMemory (file.getData(), file.getSize());

            if (input == nullptr)
            {
                state.SkipWithError ("the decode failed");
                break;
            }

            Watercolor layer;
            layer.setRenderSeed (1);
            LayerRenderContext context;
            context.input = input.get();
            context.base = input.get();
            context.scale = static_cast<float> (std::max (width, height)) / 1024.0f;
            auto* painted = layer.getOutput (context);

            if (painted == nullptr)
            {
                state.SkipWithError ("the render failed");
                break;
            }

            juce::MemoryOutputStream encoded;

            if (asJpeg)
            {
                compositeOntoColour (*painted, 0xffffffffu);
                JPEGImageFormat().writePicture (*painted, {}, encoded);
            }
            else
            {
                PNGImageFormat::writePicture (*painted, {}, encoded);
            }

            benchmark::DoNotOptimize (encoded.getDataSize());
        }
    }

    void pngPipeline (benchmark::State& state, int width, int height)
    {
        pipeline (state, photoPng (width, height), false, width, height);
    }

    void picturePipeline (benchmark::State& state, int width, int height)
    {
        pipeline (state, photoJpeg (width, height), true, width, height);
    }
}

const bool pipelineRegistered = []
{
    benchmark::RegisterBenchmark ("BM_PicturePipeline/1501x1001", picturePipeline, 1501, 1001)
        ->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark ("BM_PicturePipeline/6000x4000", picturePipeline, 6000, 4000)
        ->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3)->Repetitions (3)->ReportAggregatesOnly (true);

    // Four megapixels as a square, a column and a row, read from PNG and written to PNG: the
    // processor time of each shape should be within a small factor of the square's.
    for (const auto& [name, width, height] : { std::tuple { "2048x2048", 2048, 2048 }, std::tuple { "1x4194304", 1, 4194304 },
                                               std::tuple { "4194304x1", 4194304, 1 } })
        benchmark::RegisterBenchmark ((std::string ("BM_PngPipeline/") + name).c_str(), pngPipeline, width, height)
            ->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations (2);
    return true;
}();
