#include "imaging/formats/JpegFormat.h"
#include "layers/BuiltInStyles.h"
#include "panels/PresetThumbnailButton.h"
#include "panels/PresetThumbnailStrip.h"
#include "platform/NativePath.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include <time.h>
#include <unistd.h>

// The style browser's strip over a folder of thousands of presets, each a copy of a built-in
// style with its 200 x 200 thumbnail: the strip is rebuilt and the message loop served until
// every stored thumbnail has reached its tile, then every tile is painted once, as scrolling
// along the strip paints it.
//   message_thread_s  the message thread's own processor time from the rebuild until the last
//                     thumbnail is shown (the tiles made, each thumbnail handed to its tile)
//   rebuild_s         the part of it spent making the tiles
//   per_tile_us       message_thread_s divided by the tiles
//   kept_MiB          how much more the process holds resident with the strip made and painted
// On 2 cores, 10,000 presets once cost the message thread 21.5 s (2.2 ms a tile, each thumbnail
// compared with every tile) and kept 741 MB; with the tile found by its index and keeping only
// what it shows, 2.3 s (0.23 ms a tile, most of it the first touch of the tile's picture) and 175 MB.
namespace PresetStripBench
{
    juce::ScopedJuceInitialiser_GUI& framework()
    {
        // Kept to the end of the process: the framework's own statics go first at exit.
        static auto* gui = new juce::ScopedJuceInitialiser_GUI();
        return *gui;
    }

    double threadSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    /** The strip over a folder of its own. */
    class FolderStrip : public PresetImageList
    {
    public:
        explicit FolderStrip (const juce::File& folderToList) : PresetImageList ("Watercolor", nullptr), folder (folderToList) {}
        juce::File getEffectFolder (const juce::String&) override { return folder; }

    private:
        juce::File folder;
    };

    /** A folder of count presets: links to one built-in style's file and to its thumbnail. */
    juce::File presetFolder (int count)
    {
        static std::map<int, std::unique_ptr<TestFiles::ScratchFolder>> folders;
        auto& scratch = folders[count];

        if (scratch != nullptr)
            return scratch->get();

        scratch = std::make_unique<TestFiles::ScratchFolder>();
        int styles = 0;
        const auto* style = getBuiltInStyles (StyleEffect::watercolor, styles);
        const auto text = createBuiltInStylePlist (StyleEffect::watercolor, style[0]);
        const auto preset = scratch->getChildFile ("style.pre-source");
        const auto thumbnail = scratch->getChildFile ("style.jpg-source");
        preset.replaceWithText (text);
        {
            juce::FileOutputStream out (thumbnail);
            JPEGImageFormat().writePicture (*TestPictures::makePhotoLike (200, 200, 4), {}, out);
        }

        for (int i = 1; i <= count; ++i)
        {
            const auto name = "Style " + juce::String (i);
            ::link (NativePath::toBytes (preset).c_str(), NativePath::toBytes (scratch->getChildFile (name + ".pre")).c_str());
            ::link (NativePath::toBytes (thumbnail).c_str(), NativePath::toBytes (scratch->getChildFile (name + ".jpg")).c_str());
        }

        return scratch->get();
    }

    void presetStrip (benchmark::State& state)
    {
        framework();
        const int count = (int) state.range (0);
        const auto folder = presetFolder (count);
        double messageSeconds = 0.0, rebuildSeconds = 0.0;
        std::int64_t keptKiB = 0;

        for (auto _ : state)
        {
            const auto before = BenchSupport::statusKiB ("VmRSS");
            auto strip = std::make_unique<FolderStrip> (folder);
            strip->setSize (1200, 127);

            const auto started = threadSeconds();
            strip->rebuildStrip();
            rebuildSeconds = threadSeconds() - started;

            while (! strip->areStoredThumbnailsShown())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

            messageSeconds = threadSeconds() - started;

            for (auto* tile : strip->getThumbnails())
                benchmark::DoNotOptimize (tile->createComponentSnapshot (tile->getLocalBounds()).getPixelData());

            keptKiB = BenchSupport::statusKiB ("VmRSS") - before;
            strip.reset();
        }

        state.counters["message_thread_s"] = messageSeconds;
        state.counters["rebuild_s"] = rebuildSeconds;
        state.counters["per_tile_us"] = messageSeconds * 1.0e6 / count;
        state.counters["kept_MiB"] = (double) keptKiB / 1024.0;
    }
}

BENCHMARK (PresetStripBench::presetStrip)->Name ("BM_PresetStripMessageThread")->Arg (1000)->Arg (4000)->Arg (10000)
    ->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
