#include "BenchSupport.h"
#include "imaging/formats/TiffPictureFile.h"
#include "platform/AtomicFileWriter.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
    /** A 24-megapixel picture saved as a TIFF the way a save writes one: TiffPictureFile::write
        through AtomicFileWriter into the file's temporary, then renamed over the file.
        "peak_MiB" is how far the resident size rose above where it stood with the picture made
        (the save's own memory); "file_MiB" is the file's size.
    */
    void BM_TiffSave24MP (benchmark::State& state)
    {
        const TestFiles::ScratchFolder folder;
        const auto target = folder.getChildFile ("saved.tif");
        const auto picture = TestPictures::makePhotoLike (6000, 4000, 7);
        std::int64_t peak = 0;

        for (auto _ : state)
        {
            const auto before = BenchSupport::statusKiB ("VmRSS");
            BenchSupport::resetPeak();

            const auto saved = AtomicFileWriter::write (target, [&] (juce::OutputStream& out)
            {
                return TiffPictureFile::write (*picture, 300.0f, 300.0f, {}, out);
            });

            peak = std::max (peak, BenchSupport::statusKiB ("VmHWM") - before);

            if (saved.failed())
                state.SkipWithError (saved.getErrorMessage().toRawUTF8());
        }

        state.counters["peak_MiB"] = (double) peak / 1024.0;
        state.counters["file_MiB"] = (double) target.getSize() / (1024.0 * 1024.0);
    }

    BENCHMARK (BM_TiffSave24MP)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
}
