/*
 * Tests a worker thread that renders preset files into thumbnails and posts them to a browser as
 * messages. Strip writes presets whose probeStep StepLayer adds to the picture's red, so the red
 * recorded by Browser tells which settings were loaded. The usual order is to build a job, start
 * the worker, wait for it to exit and then run the message loop, as nothing is delivered before
 * that. The last test runs the loop and edits an effect while the worker is still busy.
 */
#include "canvas/RenderPresetImagePreviewsThread.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/LayerSettingsText.h"
#include "layers/TwoTone.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace
{
    /** Adds its step (a setting, "probeStep", default 1) to the red byte of its input. */
    class StepLayer : public Layer
    {
    public:
        juce::String getClassName() const override { return "StepLayer"; }
        std::unique_ptr<Layer> createInstance() const override { return std::make_unique<StepLayer>(); }

        void loadSettings (const KwPropertySet& set, const LayerStorageOptions& options) override
        {
            Layer::loadSettings (set, options);
            // A set without probeStep gives 1, so a preset that yields no settings still leaves a
            // mark in the red.
            step = set.getIntValue ("probeStep", 1);
        }

        bool render (LayerRenderContext& context) override
        {
            lastScale = context.scale;
            lastWasThumbnail = context.presetThumbnail;

            if (! Layer::render (context))
                return false;

            auto* out = getOutputCache();
            out->copyPixelsFrom (*context.input);

            // Byte 0 of a pixel is alpha and byte 1 red. The cast wraps past 255; the largest red
            // expected here is 0x20 + 7 = 39.
            for (int y = 0; y < out->getHeight(); ++y)
                for (int x = 0; x < out->getWidth(); ++x)
                    out->getRowPointer (y)[x * 4 + 1] = (std::uint8_t) (out->getRowPointer (y)[x * 4 + 1] + step);

            return true;
        }

        int step = 1;
        // Static, as the test gives its layer away with the job and has no instance to ask;
        // atomic, as the worker's thread writes them.
        static inline std::atomic<float> lastScale { 0.0f };
        static inline std::atomic<bool> lastWasThumbnail { false };
    };

    class Browser : public PresetThumbnailReceiver
    {
    public:
        void addRenderedThumbnail (const juce::String& fileName, const KwImageRgbaBytes& thumbnail) override
        {
            names.add (fileName);
            // Packs both sides into one number: 300 x 300 gives 300 * 10000 + 300 = 3000300.
            sizes.add (thumbnail.getWidth() * 10000 + thumbnail.getHeight());
            reds.add (thumbnail.getPixels()[1]);
        }

        void repaintThumbnails() override { ++repaints; }

        juce::StringArray names;
        juce::Array<int> sizes, reds;
        int repaints = 0;
    };

    // ASSERT_TRUE returns from this helper alone: a failed write fails the test, but its caller
    // goes on.
    void writePlistPreset (const juce::File& file, int step)
    {
        KwPropertySet set;
        set.setIntValue ("probeStep", step);
        ASSERT_TRUE (file.replaceWithText (LayerSettingsText::toPlistText (set)));
    }

    // The binary form has the four tag bytes and two 32-bit integers in front, so the pairs start
    // at byte 12.
    void writeVer3Preset (const juce::File& file, int step)
    {
        KwPropertySet set;
        set.setIntValue ("probeStep", step);
        juce::MemoryOutputStream out;
        out.write ("VER3", 4);
        out.writeInt (1);
        out.writeInt (0);
        ASSERT_TRUE (set.writeBinaryPairs (out));
        ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
    }

    // One file for each case: a.pre is a text preset, d.pre a binary one, b.pre is listed as
    // already rendered, c.prel is a layer preset in a job for single effects and e.pre holds no
    // settings. The step 9 of b.pre and c.prel must not turn up in a result.
    struct Strip
    {
        Strip()
        {
            writePlistPreset (folder.getChildFile ("a.pre"), 5);
            writePlistPreset (folder.getChildFile ("b.pre"), 9);
            writePlistPreset (folder.getChildFile ("c.prel"), 9);
            writeVer3Preset (folder.getChildFile ("d.pre"), 7);
            folder.getChildFile ("e.pre").replaceWithText ("not a preset");
        }

        PresetThumbnailJob makeJob() const
        {
            PresetThumbnailJob job;
            for (auto name : { "a.pre", "b.pre", "c.prel", "d.pre", "e.pre" })
                job.presetFiles.add (folder.getChildFile (name));
            job.alreadyRendered.add ("b.pre");
            // 0x403020FF has alpha 0xFF in its lowest byte and red 0x20 in the next, the base of
            // the expected reds.
            job.picture = TestPictures::makeSolid (1501, 1000, 0x403020FFu);
            job.effectTemplate = std::make_unique<StepLayer>();
            return job;
        }

        // Must stay above folder: members are initialised in order of declaration, and folder is
        // taken from scratch.
        TestFiles::ScratchFolder scratch;
        juce::File folder = scratch.get();
    };

    // Queued messages are delivered while this loop runs, so a test decides what happens between
    // posting and delivery.
    void serveMessages (int ms)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }
}

TEST (RenderPresetImagePreviewsThread, RendersEachUncachedEffectPresetIntoItsOwnMessage)
{
    Strip strip;
    Browser browser;
    RenderPresetImagePreviewsThread worker (strip.makeJob(), &browser);
    worker.startThread();
    ASSERT_TRUE (worker.waitForThreadToExit (20000));
    serveMessages (50);

    EXPECT_EQ (browser.names, juce::StringArray ({ "a.pre", "d.pre", "e.pre" }));
    EXPECT_EQ (browser.sizes, juce::Array<int> ({ 3000300, 3000300, 3000300 }));
    // a.pre gives 32 + 5 = 37 and d.pre 39; the unreadable e.pre still gets a thumbnail, with the
    // default step, 33.
    EXPECT_EQ (browser.reds, juce::Array<int> ({ 0x20 + 5, 0x20 + 7, 0x20 + 1 }));
    EXPECT_EQ (browser.repaints, 3);
    EXPECT_FLOAT_EQ (StepLayer::lastScale.load(), 300.0f / 1024.0f);
    EXPECT_TRUE (StepLayer::lastWasThumbnail.load());
}

TEST (RenderPresetImagePreviewsThread, AStripWhollyCachedPostsNothing)
{
    Strip strip;
    Browser browser;
    auto job = strip.makeJob();
    // With b.pre listed by makeJob and c.prel left out of this mode, nothing remains to render.
    job.alreadyRendered.addArray ({ "a.pre", "d.pre", "e.pre" });
    RenderPresetImagePreviewsThread worker (std::move (job), &browser);
    worker.startThread();
    ASSERT_TRUE (worker.waitForThreadToExit (20000));
    serveMessages (20);
    EXPECT_EQ (worker.getNumPosted(), 0);
    EXPECT_TRUE (browser.names.isEmpty());
}

TEST (RenderPresetImagePreviewsThread, DeletingTheWorkerWithMessagesQueuedIsSafe)
{
    Strip strip;
    Browser browser;
    {
        auto worker = std::make_unique<RenderPresetImagePreviewsThread> (strip.makeJob(), &browser);
        worker->startThread();
        ASSERT_TRUE (worker->waitForThreadToExit (20000));
        EXPECT_EQ (worker->getNumPosted(), 3);
    }   // deleted while its three messages wait

    // The worker is gone by now, so a message has to carry its thumbnail itself.
    serveMessages (50);
    EXPECT_EQ (browser.names.size(), 3);
}

TEST (RenderPresetImagePreviewsThread, MessagesForAGoneBrowserDoNothing)
{
    Strip strip;
    auto browser = std::make_unique<Browser>();
    RenderPresetImagePreviewsThread worker (strip.makeJob(), browser.get());
    worker.startThread();
    ASSERT_TRUE (worker.waitForThreadToExit (20000));
    browser.reset();
    serveMessages (50);   // the thumbnails are freed with their messages (LeakSanitizer watches)
    SUCCEED();
}

TEST (RenderPresetImagePreviewsThread, StoppingEndsTheRunAndJoins)
{
    Strip strip;
    Browser browser;
    auto job = strip.makeJob();
    for (int i = 0; i < 40; ++i)
        job.presetFiles.add (strip.folder.getChildFile ("a.pre").getSiblingFile ("x" + juce::String (i) + ".pre"));

    auto worker = std::make_unique<RenderPresetImagePreviewsThread> (std::move (job), &browser);
    worker->startThread();
    worker.reset();   // asks it to stop and joins it
    serveMessages (50);
    // 45 files less b.pre and c.prel leave 43 at most; how many come before the stop depends on
    // timing.
    EXPECT_LE (browser.names.size(), 43);
}

TEST (RenderPresetImagePreviewsThread, PresetFilesAreReadByTheirTag)
{
    Strip strip;
    KwPropertySet set;
    EXPECT_TRUE (RenderPresetImagePreviewsThread::readPresetFile (strip.folder.getChildFile ("d.pre"), set));
    EXPECT_EQ (set.getIntValue ("probeStep", 0), 7);
    KwPropertySet other;
    EXPECT_FALSE (RenderPresetImagePreviewsThread::readPresetFile (strip.folder.getChildFile ("missing.pre"), other));
    // A tag with nothing behind it is refused like a missing file.
    strip.folder.getChildFile ("short.pre").replaceWithText ("VER3");
    EXPECT_FALSE (RenderPresetImagePreviewsThread::readPresetFile (strip.folder.getChildFile ("short.pre"), other));
    EXPECT_TRUE (RenderPresetImagePreviewsThread::isLayerPreset (juce::File ("/x/Layer_Presets/a.pre")));
    EXPECT_TRUE (RenderPresetImagePreviewsThread::isLayerPreset (juce::File ("/x/a.prel")));
    EXPECT_FALSE (RenderPresetImagePreviewsThread::isLayerPreset (juce::File ("/x/a.pre")));
}

// The worker makes its layers and renders them while the message thread goes on editing the
// workspace's effect. ThreadSanitizer builds run this: neither side may touch what the other
// uses (the shared random generator, the effect's settings and caches) without a guard.
TEST (RenderPresetImagePreviewsThread, EffectThumbnailsRenderWhileTheMessageThreadRandomisesAndEdits)
{
    TestFiles::ScratchFolder scratch;
    TwoTone effect;   // the workspace's effect layer, edited on the message thread
    juce::Random choices (7);
    const int presetCount = 3;
    juce::Array<juce::File> presets;

    for (int i = 0; i < presetCount; ++i)
    {
        TwoTone style;
        style.randomizeFrom (choices);
        KwPropertySet set;
        style.saveSettings (set, {});
        const auto file = scratch.get().getChildFile ("style" + juce::String (i) + ".pre");
        ASSERT_TRUE (file.replaceWithText (LayerSettingsText::toPlistText (set)));
        presets.add (file);
    }

    for (bool layered : { false, true })
    {
        SCOPED_TRACE (layered ? "layered" : "single effect");
        Browser browser;
        PresetThumbnailJob job;
        job.presetFiles = presets;
        job.picture = TestPictures::makePhotoLike (320, 240, 3);
        job.effectTemplate = effect.createInstance();
        // The worker gets its own instance with the settings copied before it starts, so the edits
        // below change another object.
        job.effectTemplate->copySettingsFrom (effect);
        job.layeredMode = layered;
        job.seed = juce::Random::getSystemRandom().nextInt64();

        RenderPresetImagePreviewsThread worker (std::move (job), &browser);
        worker.startThread();

        const auto deadline = juce::Time::getMillisecondCounter() + 60000;

        // Both conditions are needed: the thread can end while its last messages still wait. After
        // 60 seconds the loop gives up, and the count below shows what is missing.
        for (int step = 0; (worker.isThreadRunning() || browser.names.size() < presetCount)
                            && juce::Time::getMillisecondCounter() < deadline; ++step)
        {
            switch (step % 4)
            {
                case 0:  effect.randomize(); break;
                case 1:  effect.controlChanged (WatercolorControls::saturation, choices.nextDouble()); break;
                case 2:  effect.controlChanged (WatercolorControls::flipWashVerticle, {}); break;
                default: effect.controlChanged (TwoTone::randomButtonName, {}); break;
            }

            serveMessages (2);
        }

        EXPECT_EQ (browser.names.size(), presetCount);
        EXPECT_EQ (browser.sizes, juce::Array<int> ({ 3000300, 3000300, 3000300 }));
    }
}
