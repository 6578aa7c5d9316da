/*
 * Drives both effects through their string-keyed entry points and checks what the owner hears. A
 * Recorder is the callback of the layer and of its stack and writes undo and render calls into one
 * log, so a single string compare checks count and order together. runCases applies one table of
 * controls to either effect and compares the settings as stored text. The last tests take away the
 * owner, the stack or the real panels, to show that edits work without them and that saving on
 * another thread leaves the panels alone.
 */
#include "imaging/assetpack/AssetPack.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/LayerCallback.h"
#include "layers/LayerManager.h"
#include "layers/TwoTone.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

// The effects' controls driven by name, with no display and no interface library: what the
// editor does when a control reports, a test (or a tool) does by calling the layer.

namespace
{
    /** The layer's owner and its stack's owner: counts the undo snapshots and render requests. */
    struct Recorder : public LayerCallback,
                      public LayerManagerCallback
    {
        void pushUndoSnapshot() override { ++undoPushes; log += "undo,"; }
        // A null rectangle is logged as a render and a given one as a region, so the expected logs
        // below also rule out a partial redraw.
        void startPreviewRender (bool, const KwFloatRect* rect) override { ++renders; log += rect == nullptr ? "render," : "region,"; }
        void reset() { undoPushes = renders = 0; log = {}; }

        int undoPushes = 0;
        int renders = 0;
        juce::String log;
    };

    /** A stack holding a photo and the effect (layer 1), both owned by the recorder. */
    template <typename EffectType>
    struct EffectInAStack
    {
        EffectInAStack()
        {
            stack.setCallback (&recorder);
            stack.appendLayer (std::make_unique<StaticImageLayer>());
            auto owned = std::make_unique<EffectType>();
            owned->setCallback (&recorder);
            // The raw pointer is taken before the move, which leaves owned empty. The stack owns
            // the layer from then on, and this pointer is just a view of it.
            layer = owned.get();
            stack.appendLayer (std::move (owned));
        }

        // Declared before the stack so that it is destroyed after it: the stack and the effect
        // were both given its address.
        Recorder recorder;
        LayerManager stack;
        EffectType* layer = nullptr;
    };

    using S = WatercolorSettings;
    using Change = std::function<void (S&)>;

    // One report and its expected effect. A null change means that the settings stay as they are,
    // not that the report is ignored: runCases expects the undo and the render either way.
    struct ControlCase
    {
        const char* name;
        juce::var value;
        Change change;   // what it does to the settings (null: nothing)
    };

    std::vector<ControlCase> watercolorCases()
    {
        namespace C = WatercolorControls;
        // The cases run in order on one layer, so the two flipWashHorizontal rows turn the flag
        // over and back again. Whole numbers are accepted like fractions, as -2 for saturation
        // shows, while the string 0.5 does not count as a number. The wash row takes strength
        // first, then hue shift.
        return {
            { C::overallStrength,     0.37,  [] (S& s) { s.overallStrength = 0.37f; } },
            { C::paintAreaSize,       0.81,  [] (S& s) { s.paintAreaSize = 0.81f; } },
            { C::saturation,          0.66,  [] (S& s) { s.saturation = 0.66f; } },
            { C::wetEdgeStrength,     0.12,  [] (S& s) { s.wetEdgeStrength = 0.12f; } },
            { C::wetEdgeDetail,       0.93,  [] (S& s) { s.wetEdgeDetail = 0.93f; } },
            { C::washRow,             juce::Array<juce::var> { 0.44, 0.29 }, [] (S& s) { s.washStrength = 0.44f; s.washHueShift = 0.29f; } },
            { C::bloomRow,            0.71,  [] (S& s) { s.bloomStrength = 0.71f; } },
            { C::paperStyle,          4,     [] (S& s) { s.textureStyle = 4; } },
            { C::paperStyle,          6,     [] (S& s) { s.textureStyle = 6; } },
            { C::bloomStyle,          1,     [] (S& s) { s.bloomStyle = 1; } },
            { C::flipWashHorizontal,  {},    [] (S& s) { s.washFlippedHorizontal = ! s.washFlippedHorizontal; } },
            { C::flipWashHorizontal,  {},    [] (S& s) { s.washFlippedHorizontal = ! s.washFlippedHorizontal; } },
            { C::flipWashVerticle,    {},    [] (S& s) { s.washFlippedVerticle = ! s.washFlippedVerticle; } },
            { C::flipBloomHorizontal, {},    [] (S& s) { s.bloomFlippedHorizontal = ! s.bloomFlippedHorizontal; } },
            { C::flipBloomVerticle,   {},    [] (S& s) { s.bloomFlippedVerticle = ! s.bloomFlippedVerticle; } },
            // Out of range: clamped on the way in.
            { C::overallStrength,     7.0,   [] (S& s) { s.overallStrength = 1.0f; } },
            { C::saturation,          -2,    [] (S& s) { s.saturation = 0.0f; } },
            { C::paperStyle,          17,    [] (S& s) { s.textureStyle = 6; } },
            { C::bloomStyle,          -3,    [] (S& s) { s.bloomStyle = 0; } },
            // A value of another kind, a row without both values, another control: nothing.
            { C::saturation,          "0.5", nullptr },
            { C::saturation,          {},    nullptr },
            { C::washRow,             0.5,   nullptr },
            { "someOtherControl",     0.5,   nullptr },
            { "",                     {},    nullptr },
        };
    }

    juce::String text (const WatercolorSettings& s)
    {
        // The stored text covers everything saveTo writes in one comparison, and a failure prints
        // both plists.
        KwPropertySet set;
        s.saveTo (set);
        return set.createPlistXml()->toString();
    }

    /** Runs every case on layer: the setting, one undo snapshot, one render, in that order. */
    template <typename EffectType>
    void runCases (EffectInAStack<EffectType>& f, const std::vector<ControlCase>& cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " = " + c.value.toString());
            // A copy, taken afresh for each case, so expected differs from the layer just by this
            // case's change and an earlier failure does not spread.
            auto expected = f.layer->getSettings();

            if (c.change != nullptr)
                c.change (expected);

            // Clear the flag and the log, or leftovers from the case before could satisfy the
            // checks below.
            f.layer->setDirty (false);
            f.recorder.reset();
            f.layer->controlChanged (c.name, c.value);

            EXPECT_EQ (text (f.layer->getSettings()), text (expected));
            // Unknown names and unusable values are held to this too, so a report counts as an
            // edit even when no setting moves.
            EXPECT_EQ (f.recorder.log, "undo,render,");
            EXPECT_TRUE (f.layer->isDirty());
        }
    }
}

TEST (EffectControls, EachWatercolorControlByNameSetsItsSettingWithOneUndoThenOneRender)
{
    EffectInAStack<Watercolor> f;
    runCases (f, watercolorCases());
}

TEST (EffectControls, TwoToneKnowsTheWatercolorControlsTheColourChipsAndTheRandomButton)
{
    EffectInAStack<TwoTone> f;
    runCases (f, watercolorCases());

    const auto main = PixelColour::pack (255, 10, 20, 30), secondary = PixelColour::pack (128, 1, 2, 3);
    f.recorder.reset();
    // Both colours travel in one report, main first. The cast selects juce::var's 64-bit integer,
    // which has room for the four packed 8-bit parts.
    f.layer->controlChanged (TwoTone::colourChipsName, juce::Array<juce::var> { (juce::int64) main, (juce::int64) secondary });
    EXPECT_EQ (f.layer->getColours().mainColour, main);
    EXPECT_EQ (f.layer->getColours().secondaryColour, secondary);
    EXPECT_EQ (f.recorder.log, "undo,render,");

    // A chip's report without both colours changes no colour, and still counts as an edit.
    f.recorder.reset();
    f.layer->controlChanged (TwoTone::colourChipsName, {});
    EXPECT_EQ (f.layer->getColours().mainColour, main);
    EXPECT_EQ (f.recorder.log, "undo,render,");

    const auto settingsBefore = text (f.layer->getSettings());
    f.recorder.reset();
    f.layer->controlChanged (TwoTone::randomButtonName, {});
    EXPECT_NE (f.layer->getColours().mainColour, main);
    EXPECT_NE (f.layer->getColours().secondaryColour, secondary);
    // The two alphas differ, 255 and 128, so these checks would also notice them being swapped or
    // both reset to opaque.
    EXPECT_EQ (PixelColour::alpha (f.layer->getColours().mainColour), 255) << "the alphas stay";
    EXPECT_EQ (PixelColour::alpha (f.layer->getColours().secondaryColour), 128);
    EXPECT_EQ (text (f.layer->getSettings()), settingsBefore);
    EXPECT_EQ (f.recorder.log, "undo,render,");
}

TEST (EffectControls, PicksAreKnownByTheirRowsName)
{
    EffectInAStack<Watercolor> f;
    const auto washes = listAssetPackEntries (WatercolorSettings::washesGroup, false);
    const auto blooms = listAssetPackEntries (WatercolorSettings::bloomsGroup, false);
    // Index 3 is picked below, so at least four washes must exist. The comparison relies on the
    // layer using the same list order as this listing.
    ASSERT_GT (washes.size(), 3) << "the generated asset pack (MORVANE_ASSET_PACK) is needed";
    ASSERT_GT (blooms.size(), 3);

    f.layer->imageListItemSelected (Watercolor::washRowName, 3);
    EXPECT_EQ (f.layer->getSettings().washFile, washes[3]);
    f.layer->imageListItemSelected (Watercolor::bloomRowName, 2);
    EXPECT_EQ (f.layer->getSettings().bloomFile, blooms[2]);
    // The log was not reset before the picks, so it also shows that building the stack asked for
    // neither undo nor render.
    EXPECT_EQ (f.recorder.log, "undo,render,undo,render,");

    // Beyond the pictures: nothing at all. Another row: an edit without a change.
    f.recorder.reset();
    f.layer->imageListItemSelected (Watercolor::washRowName, washes.size());
    EXPECT_EQ (f.layer->getSettings().washFile, washes[3]);
    EXPECT_EQ (f.recorder.log, "");
    f.layer->imageListItemSelected ({}, 1);
    EXPECT_EQ (f.layer->getSettings().washFile, washes[3]);
    EXPECT_EQ (f.recorder.log, "undo,render,");
}

TEST (EffectControls, WithoutAnOwnerOrAStackTheEditStillTakesEffect)
{
    // The batch job and the tools: no owner, no stack, no interface.
    TwoTone layer;
    layer.buildPanel();
    // With no factory installed buildPanel leaves the panel null, and the calls that follow must
    // cope with that.
    EXPECT_EQ (layer.getPanel(), nullptr);
    layer.refreshPanel();
    layer.randomize();
    layer.controlChanged (WatercolorControls::flipBloomHorizontal, {});
    EXPECT_TRUE (layer.getSettings().bloomFlippedHorizontal);
    layer.controlChanged (TwoTone::randomButtonName, {});
    layer.imageListItemSelected (Watercolor::washRowName, 0);
    layer.releaseEditors();
}

namespace
{
    /** An editor that counts its refreshes (made for every layer while installed). */
    struct CountingPanels : public LayerPanelFactory
    {
        struct Panel : public LayerPanel
        {
            explicit Panel (std::atomic<int>& r) : refreshes (r) {}
            void build() override {}
            void refresh() override { ++refreshes; }
            // Refers to the factory's counter, so the test can read the count without holding the
            // panel, and the factory must outlive its panels. Atomic, because a refresh on the
            // writer thread would otherwise be a data race.
            std::atomic<int>& refreshes;
        };

        std::unique_ptr<LayerPanel> createPanel (Layer&) override { return std::make_unique<Panel> (refreshes); }
        std::atomic<int> refreshes { 0 };
    };
}

TEST (EffectControls, SavingTouchesNoPanelSoWritersMayRunOnWorkers)
{
    CountingPanels panels;
    LayerPanelFactory::setInstance (&panels);
    TwoTone layer;
    layer.buildPanel();
    // Building may refresh the panel by itself, so later checks compare with this figure and not
    // with zero.
    const int refreshesAfterBuild = panels.refreshes;

    KwPropertySet saved;
    std::thread writer ([&] { layer.saveSettings (saved, {}); });
    // join makes the writer's work complete and visible before the count and the saved set are
    // read.
    writer.join();
    EXPECT_EQ (panels.refreshes, refreshesAfterBuild);
    // A key that watercolor styles lack, so the two-tone colours were saved as well as the shared
    // settings.
    EXPECT_TRUE (saved.containsKey ("color2.alpha"));

    // Reading, randomising and an edit refresh the panel (on the message thread).
    layer.loadSettings (saved, {});
    EXPECT_GT (panels.refreshes, refreshesAfterBuild);
    const int afterLoad = panels.refreshes;
    layer.controlChanged (WatercolorControls::saturation, 0.3);
    EXPECT_GT (panels.refreshes, afterLoad);

    layer.releaseEditors();
    // The factory is a local, so the global pointer is cleared before it goes out of scope. The
    // editors are released first, while their factory is still installed.
    LayerPanelFactory::setInstance (nullptr);
}
