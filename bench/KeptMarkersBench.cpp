#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JpegMarkers.h"
#include "imaging/formats/PictureMetadata.h"
#include "support/TestPictures.h"

#include <benchmark/benchmark.h>

namespace
{
    /** A 600 x 400 photo carrying numComments comments of the largest size (64 KB each), as a
        JPEG file in memory: the picture is small, its markers are what it costs.
    */
    juce::MemoryBlock photoWithComments (int numComments)
    {
        std::vector<std::uint8_t> comment ((std::size_t) JpegMarkers::maxPayloadBytes);

        for (std::size_t i = 0; i < comment.size(); ++i)
            comment[i] = (std::uint8_t) (i * 31);

        juce::NamedValueSet properties;

        for (int k = 1; k <= numComments; ++k)
        {
            properties.set (JpegMarkers::codeKey (k), 0xfe);
            JpegMarkers::setPayload (properties, k, comment.data(), comment.size());
        }

        properties.set ("markerCount", numComments);
        juce::MemoryOutputStream out;
        JPEGImageFormat().writePicture (*TestPictures::makePhotoLike (600, 400, 1), properties, out);
        return out.getMemoryBlock();
    }

    juce::NamedValueSet openedProperties (const juce::MemoryBlock& file)
    {
        juce::MemoryInputStream in (file, false);
        juce::NamedValueSet properties;
        JPEGImageFormat::decodePicture (in, properties);
        return properties;
    }

    /** Opening: the picture and its markers read into the properties. */
    void BM_KeptMarkersOpen (benchmark::State& state)
    {
        const auto file = photoWithComments ((int) state.range (0));

        for (auto _ : state)
            benchmark::DoNotOptimize (openedProperties (file).size());

        state.SetBytesProcessed (state.iterations() * (std::int64_t) file.getSize());
    }

    /** What a save does with them before any encoder: a copy of the properties made true of
        the saved picture, and the pieces a PNG or TIFF stores.
    */
    void BM_KeptMarkersSavedProperties (benchmark::State& state)
    {
        const auto file = photoWithComments ((int) state.range (0));
        const auto properties = openedProperties (file);

        for (auto _ : state)
        {
            const auto saved = PictureMetadata::forSavedPicture (properties, 600, 400, nullptr);
            benchmark::DoNotOptimize (PictureMetadata::pieces (saved).exif.getSize());
        }

        state.SetBytesProcessed (state.iterations() * (std::int64_t) file.getSize());
    }

    /** Writing them back: the JPEG encoder sends every marker on. */
    void BM_KeptMarkersWriteJpeg (benchmark::State& state)
    {
        const auto file = photoWithComments ((int) state.range (0));
        const auto properties = openedProperties (file);
        const auto picture = TestPictures::makePhotoLike (600, 400, 2);
        juce::MemoryOutputStream out (file.getSize() + (1 << 20));

        for (auto _ : state)
        {
            out.reset();
            JPEGImageFormat().writePicture (*picture, properties, out);
            benchmark::DoNotOptimize (out.getData());
        }

        state.SetBytesProcessed (state.iterations() * (std::int64_t) file.getSize());
    }
}

// 1000 comments: 64 MB of markers on a quarter-megapixel photo.
BENCHMARK (BM_KeptMarkersOpen)->Arg (1000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_KeptMarkersSavedProperties)->Arg (1000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_KeptMarkersWriteJpeg)->Arg (1000)->Unit (benchmark::kMillisecond);
