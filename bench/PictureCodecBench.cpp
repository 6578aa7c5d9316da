#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/PngFormat.h"
#include "support/TestPictures.h"

#include <benchmark/benchmark.h>

namespace
{
    juce::MemoryBlock encodeJpeg (const KwImageRgbaBytes& picture)
    {
        juce::MemoryOutputStream out;
        JPEGImageFormat().writePicture (picture, {}, out);
        return out.getMemoryBlock();
    }

    /** Decodes a photo-like JPEG from memory straight into a picture, as opening a file does. */
    void jpegDecode (benchmark::State& state, int width, int height)
    {
        const auto bytes = encodeJpeg (*TestPictures::makePhotoLike (width, height, 1));

        for (auto _ : state)
        {
            juce::MemoryInputStream in (bytes, false);
            juce::NamedValueSet properties;
            auto picture = JPEGImageFormat::decodePicture (in, properties);
            benchmark::DoNotOptimize (picture.get());
        }

        state.SetItemsProcessed (state.iterations() * std::int64_t (width) * height);
    }

    /** The same file through the framework picture and a conversion, for comparison. */
    void jpegDecodeThroughFramework (benchmark::State& state, int width, int height)
    {
        const auto bytes = encodeJpeg (*TestPictures::makePhotoLike (width, height, 1));

        for (auto _ : state)
        {
            const auto image = loadImageFromMemory (bytes.getData(), bytes.getSize());
            KwImageRgbaBytes picture (image);
            benchmark::DoNotOptimize (picture.getPixels());
        }

        state.SetItemsProcessed (state.iterations() * std::int64_t (width) * height);
    }

    /** Encodes a picture to memory, as saving does (the encoder reads the rows in place). */
    template <class Encode>
    void encode (benchmark::State& state, int width, int height, Encode&& encodePicture)
    {
        const auto picture = TestPictures::makePhotoLike (width, height, 1);
        juce::MemoryOutputStream out (std::size_t (width) * std::size_t (height));

        for (auto _ : state)
        {
            out.reset();
            encodePicture (*picture, out);
            benchmark::DoNotOptimize (out.getData());
        }

        state.SetItemsProcessed (state.iterations() * std::int64_t (width) * height);
    }

    const bool registered = []
    {
        auto jpeg = [] (const KwImageRgbaBytes& p, juce::OutputStream& out) { JPEGImageFormat().writePicture (p, {}, out); };
        auto png = [] (const KwImageRgbaBytes& p, juce::OutputStream& out) { PNGImageFormat::writePicture (p, {}, out); };

        benchmark::RegisterBenchmark ("BM_JpegDecode/6000x4000", jpegDecode, 6000, 4000)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_JpegDecode/6000x4000/framework", jpegDecodeThroughFramework, 6000, 4000)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_JpegEncode/6000x4000", [=] (benchmark::State& s) { encode (s, 6000, 4000, jpeg); })->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_PngEncode/1501x1001", [=] (benchmark::State& s) { encode (s, 1501, 1001, png); })->Unit (benchmark::kMillisecond)->UseRealTime();
        return true;
    }();
}
