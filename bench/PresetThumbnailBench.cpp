#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JpegFormat.h"
#include "panels/PresetThumbnailFiles.h"
#include "support/HostileFiles.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace
{
    /** Resets the peak resident size to the present one (Linux 4.0 and later). */
    void resetPeak()
    {
        std::ofstream ("/proc/self/clear_refs") << "5";
    }

    /** The style browser's thumbnail of a preset whose ".jpg" is the given file, read as the strip's
        worker reads it; "peak_MiB" is how far the resident size rose above where it stood, and
        "kept_KiB" what the picture handed to the tile holds. Compare with the whole picture's decode
        of the same file (readWhole), which the strip used before.
    */
    void readThumbnail (benchmark::State& state, const juce::File& thumbnail, bool readWhole)
    {
        const auto preset = thumbnail.withFileExtension ("pre");
        std::int64_t peak = 0, kept = 0;

        for (auto _ : state)
        {
            const auto before = BenchSupport::statusKiB ("VmRSS");
            resetPeak();

            if (readWhole)
            {
                auto picture = loadPictureFile (thumbnail);
                kept = picture != nullptr ? (std::int64_t) picture->getByteCount() / 1024 : 0;
            }
            else
            {
                auto read = PresetThumbnailFiles::loadThumbnail (preset, { thumbnail });
                kept = read.picture != nullptr ? (std::int64_t) read.picture->getByteCount() / 1024 : 0;
            }

            peak = std::max (peak, BenchSupport::statusKiB ("VmHWM") - before);
        }

        state.counters["peak_MiB"] = (double) peak / 1024.0;
        state.counters["kept_KiB"] = (double) kept;
    }

    /** The thumbnails of the trial: a 16000 x 16000 JPEG of 1 MB (the strip once took 4 s and
        1 GB for each), a 24-megapixel photograph, and a built-in style's 200 x 200 one.
    */
    const bool thumbnailBenchmarksRegistered = []
    {
        static TestFiles::ScratchFolder folder;
        const auto write = [] (const char* name, const KwImageRgbaBytes& picture)
        {
            const auto file = folder.getChildFile (name);
            juce::FileOutputStream out (file);
            JPEGImageFormat().writePicture (picture, {}, out);
            return file;
        };

        const auto huge = folder.getChildFile ("huge.jpg");
        const auto grey = HostileFiles::jpegFlatGrey (16000, 16000);
        huge.replaceWithData (grey.data(), grey.size());
        const auto photo = write ("photo.jpg", *TestPictures::makePhotoLike (6000, 4000, 3));
        const auto style = write ("style.jpg", *TestPictures::makePhotoLike (200, 200, 4));

        for (const auto& [name, file] : { std::pair<const char*, juce::File> { "16000x16000", huge },
                                          std::pair<const char*, juce::File> { "6000x4000", photo },
                                          std::pair<const char*, juce::File> { "200x200", style } })
        {
            benchmark::RegisterBenchmark ((std::string ("BM_PresetThumbnail/") + name).c_str(), readThumbnail, file, false)
                ->Unit (benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark ((std::string ("BM_PresetThumbnailWholePicture/") + name).c_str(), readThumbnail, file, true)
                ->Unit (benchmark::kMillisecond)->UseRealTime();
        }

        return true;
    }();
}
