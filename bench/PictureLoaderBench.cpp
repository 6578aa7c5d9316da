/*
 * Times loading a JPEG from disk together with turning it upright as its Exif tag asks. The file
 * is written once to a scratch folder, which has to live until the loop ends.
 */
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/PictureLoader.h"
#include "support/ExifFixtures.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <benchmark/benchmark.h>

namespace
{
    /** A photo-like JPEG stored turned (Exif orientation 6), loaded upright from its file; compare
        with BM_JpegDecode of the same size.
    */
    void loadWithOrientation (benchmark::State& state, int width, int height)
    {
        TestFiles::ScratchFolder folder;
        const auto file = folder.getChildFile ("photo.jpg");

        {
            // The stream has a block of its own so that it is flushed and closed before the loader
            // opens the file.
            juce::FileOutputStream out (file);
            JPEGImageFormat().writePicture (*TestPictures::makePhotoLike (width, height, 1),
                                            ExifFixtures::jpegMarkers (ExifFixtures::exifPayload (6, 0, 0)), out);
        }

        const auto path = file.getFullPathName();

        for (auto _ : state)
        {
            auto picture = loadImageFileWithOrientation (path);
            benchmark::DoNotOptimize (picture.get());
        }

        // Orientation 6 is a quarter turn, so the upright picture is 4000 x 6000; the pixel count
        // stays 24,000,000 either way.
        state.SetItemsProcessed (state.iterations() * std::int64_t (width) * height);
    }

    const bool registered = []
    {
        benchmark::RegisterBenchmark ("BM_LoadWithOrientation/6000x4000", loadWithOrientation, 6000, 4000)->Unit (benchmark::kMillisecond)->UseRealTime();
        return true;
    }();
}
