/*
 * Times JPEG and PNG coding in memory, so no disk access enters the results. Decoding is measured
 * both straight into the program's picture and by way of the framework's image; encoding runs
 * through one template that takes the encoder as a callable. A further benchmark writes PNG from
 * the framework's premultiplied image. Inputs are prepared before each timed loop, and rates are
 * given in pixels.
 */
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JuceImageConversion.h"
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
            // The false makes the stream read the block in place instead of copying it, so bytes
            // must outlive the stream and no copy is timed.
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
            // The second step of this route: the decoded framework image is converted into the
            // program's own picture, and both steps are timed.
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
        // Reserves one byte per pixel up front, 24,000,000 for 6000 x 4000, to limit regrowing
        // while the encoder is timed.
        juce::MemoryOutputStream out (std::size_t (width) * std::size_t (height));

        for (auto _ : state)
        {
            // Rewinds the stream but keeps its memory, so each pass overwrites the last output
            // instead of appending to it.
            out.reset();
            encodePicture (*picture, out);
            benchmark::DoNotOptimize (out.getData());
        }

        state.SetItemsProcessed (state.iterations() * std::int64_t (width) * height);
    }

    /** A 24-megapixel painting written as saving writes a PNG: the picture turned into the
        framework's premultiplied picture in place, then encoded (rows un-premultiplied as they
        go, alpha kept). The write must stay well under 2 s.
    */
    void pngSave (benchmark::State& state, int width, int height)
    {
        auto picture = TestPictures::makePhotoLike (width, height, 1);
        juce::ImagePixelData::Ptr pixelData;
        // Done once, ahead of the loop, so the figure covers the encoding and not the conversion.
        // From here on the pixels are used through pixelData, which the image below shares.
        convertToImageInPlace (*picture, pixelData);
        const juce::Image image (pixelData);
        juce::MemoryOutputStream out (std::size_t (width) * std::size_t (height) * 2);

        for (auto _ : state)
        {
            out.reset();
            PNGImageFormat().writeImageToStream (image, out);
            benchmark::DoNotOptimize (out.getData());
        }

        state.SetItemsProcessed (state.iterations() * std::int64_t (width) * height);
        // The stream is reset at the start of each pass, so this is the size of one encoded file,
        // not the sum over all passes.
        state.counters["bytes"] = (double) out.getDataSize();
    }

    const bool registered = []
    {
        // The benchmarks run after this registering lambda has returned, so the wrappers below
        // capture these two by value; references would dangle by then.
        auto jpeg = [] (const KwImageRgbaBytes& p, juce::OutputStream& out) { JPEGImageFormat().writePicture (p, {}, out); };
        auto png = [] (const KwImageRgbaBytes& p, juce::OutputStream& out) { PNGImageFormat::writePicture (p, {}, out); };

        benchmark::RegisterBenchmark ("BM_JpegDecode/6000x4000", jpegDecode, 6000, 4000)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_JpegDecode/6000x4000/framework", jpegDecodeThroughFramework, 6000, 4000)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_JpegEncode/6000x4000", [=] (benchmark::State& s) { encode (s, 6000, 4000, jpeg); })->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_PngEncode/1501x1001", [=] (benchmark::State& s) { encode (s, 1501, 1001, png); })->Unit (benchmark::kMillisecond)->UseRealTime();

        benchmark::RegisterBenchmark ("BM_PngEncode/6000x4000", [=] (benchmark::State& s) { encode (s, 6000, 4000, png); })->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("BM_PngSave/6000x4000", pngSave, 6000, 4000)->Unit (benchmark::kMillisecond)->UseRealTime();
        return true;
    }();
}
