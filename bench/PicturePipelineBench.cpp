#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/pixels/Compositing.h"
#include "layers/Watercolor.h"
#include "support/TestPictures.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <map>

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

    void picturePipeline (benchmark::State& state, int width, int height)
    {
        BenchSupport::usePack();
        const juce::MemoryBlock& jpeg = photoJpeg (width, height);

        for (auto _ : state)
        {
            auto input = loadPictureFromMemory (jpeg.getData(), jpeg.getSize());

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

            // As a JPEG save does it: flattened onto white, encoded from the rows in place.
            compositeOntoColour (*painted, 0xffffffffu);
            juce::MemoryOutputStream encoded;
            JPEGImageFormat().writePicture (*painted, {}, encoded);
            benchmark::DoNotOptimize (encoded.getDataSize());
        }
    }
}

const bool pipelineRegistered = []
{
    benchmark::RegisterBenchmark ("BM_PicturePipeline/1501x1001", picturePipeline, 1501, 1001)
        ->Unit (benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark ("BM_PicturePipeline/6000x4000", picturePipeline, 6000, 4000)
        ->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3)->Repetitions (3)->ReportAggregatesOnly (true);
    return true;
}();
