/*
 * Checks how an effect describes its side panel and how edits to that panel come back. While a
 * RecordingFactory is installed, buildPanel gets a RecordingPage, which stores each control
 * description with a row number instead of drawing it. The descriptions carry pointers to the
 * bound values, so a test plays the user by writing through one and then reporting the control by
 * name. Without a factory there is no page, and the same layer calls must still work. The factory
 * and its ScopedFactory are declared before the layer, so the layer is destroyed first.
 */
#include "imaging/assetpack/AssetPack.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/LayerCallback.h"
#include "layers/TwoTone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The effects' side panels as the layers see them, without any interface library: a recording
// page stands in for the real one, and plain named components for the controls.

namespace
{
    struct RecordedControl
    {
        LayerPanelControl control;
        int row = 0;   // controls of one pair share a row
    };

    class RecordingPage : public LayerOptionPage
    {
    public:
        void update() override { ++updates; }
        void setPageName (const juce::String& n) override { name = n; }
        void setPageBounds (int, int, int, int) override {}
        void setPageVisible (bool) override {}
        void deleteAllPageChildren() override { controls.clear(); }
        // A new description replaces the last one: rows count from 0 again, and a rebuilt panel
        // does not append to old controls.
        void startControls (const juce::String& t) override { title = t; controls.clear(); rows = 0; }
        void addControl (const LayerPanelControl& c, Layer&) override { controls.push_back ({ c, rows++ }); }
        void addControlPair (const LayerPanelControl& l, const LayerPanelControl& r, Layer&) override
        {
            // Both halves get the same number and just the second push advances it: after a single
            // control in row 0, the pair is 1 and 1 and the next control gets 2.
            controls.push_back ({ l, rows });
            controls.push_back ({ r, rows++ });
        }
        void finishControls() override { ++finishes; }
        void selectImageNamed (const juce::String& row, const juce::String& image) override { selections.add (row + "=" + image); }
        // Maps a list back to its row by address alone, without looking inside it. A list that
        // matches neither pointer gives an empty name.
        juce::String getImageListRowName (const GenericImageList* list) const override
        {
            return list == washList ? Watercolor::washRowName : list == bloomList ? Watercolor::bloomRowName : juce::String();
        }

        // Atomic because the last test watches it while another thread saves; an update from there
        // would otherwise be a data race.
        std::atomic<int> updates { 0 };
        int finishes = 0;
        int rows = 0;
        juce::String name, title;
        std::vector<RecordedControl> controls;
        juce::StringArray selections;
        const GenericImageList* washList = nullptr;
        const GenericImageList* bloomList = nullptr;
    };

    class RecordingFactory : public LayerPanelFactory
    {
    public:
        std::unique_ptr<LayerOptionPage> createOptionPage (bool scrolling) override
        {
            scrollingPages = scrolling;
            auto page = std::make_unique<RecordingPage>();
            // Ownership passes to the caller with the return. This pointer just lets a test look
            // at the page, and is valid as long as the caller keeps it.
            last = page.get();
            return page;
        }

        RecordingPage* last = nullptr;
        bool scrollingPages = false;
    };

    // Clears the factory even when an ASSERT leaves the test early, so that no later test meets a
    // pointer to a destroyed local.
    struct ScopedFactory
    {
        explicit ScopedFactory (LayerPanelFactory& f) { LayerPanelFactory::setInstance (&f); }
        ~ScopedFactory() { LayerPanelFactory::setInstance (nullptr); }
    };

    struct UndoCounter : public LayerCallback
    {
        void pushUndoSnapshot() override { ++pushes; }
        int pushes = 0;
    };

    // Finds a control by name, counting past earlier matches: occurrence is lowered only when the
    // name fits, so 1 skips the first mainColorChip and returns the second. An absent name gives
    // null. The result points into page.controls and goes stale once the page is described again.
    const RecordedControl* find (const RecordingPage& page, const juce::String& name, int occurrence = 0)
    {
        for (auto& c : page.controls)
            if (c.control.name == name && occurrence-- == 0)
                return &c;
        return nullptr;
    }
}

TEST (EffectPanelDescription, WithoutAnInterfaceNothingIsBuiltAndEverythingStillWorks)
{
    // The batch job and the tools install no factory: no page, no component, same behaviour.
    TwoTone layer;
    UndoCounter owner;
    layer.setCallback (&owner);
    layer.buildPanel();
    EXPECT_TRUE (layer.getOptionPages().empty());
    EXPECT_EQ (layer.getPanel(), nullptr);

    layer.refreshPanel();
    layer.randomize();
    layer.controlChanged (nullptr);
    layer.applyControlChange (WatercolorControl::flipBloomHorizontal);
    EXPECT_TRUE (layer.getSettings().bloomFlippedHorizontal);
    // Counts from setCallback on: building, refreshing, randomize, the null report and the flip
    // leave two snapshots in all.
    EXPECT_EQ (owner.pushes, 2);
    layer.releaseEditors();
}

TEST (EffectPanelDescription, TheRowsAsTheEffectsDescribeThem)
{
    RecordingFactory factory;
    ScopedFactory scoped (factory);
    TwoTone layer;
    layer.buildPanel();
    ASSERT_NE (factory.last, nullptr);
    const auto& page = *factory.last;
    EXPECT_TRUE (factory.scrollingPages);
    EXPECT_EQ (page.name, "0");
    EXPECT_EQ (page.title, "Adjust");
    EXPECT_EQ (page.finishes, 2);   // after the watercolour rows, then after the colour rows

    using K = LayerPanelControl::Kind;
    struct Row { const char* name; K kind; int row; const char* caption; int height; };
    // Names are not unique: both picture bars have an empty one and both colour chips are
    // mainColorChip, so the captions tell them apart. Equal row numbers mark a pair, as in rows 1
    // and 10, which makes 14 controls in 12 rows.
    const Row expected[] = {
        { "overallStrengthSlider",          K::slider,              0, "Global Strength", 0 },
        { "paintAreaSizeSlider",            K::slider,              1, "Color Detail", 0 },
        { "saturationSlider",               K::slider,              1, "Enhance Colors", 0 },
        { "wetEdgeStrengthSlider",          K::slider,              2, "Wet Edge Strength", 0 },
        { "wetEdgeDetailSlider",            K::slider,              3, "Wet Edge Detail", 0 },
        { "paperTextureSegmentController",  K::segments,            4, "Paper Style", 53 },
        { "",                               K::pictureBar,          5, "Wash", 28 },
        { "washStrengthSlider",             K::imageListTwoSliders, 6, "Wash Strength", 0 },
        { "",                               K::pictureBar,          7, "Bloom", 28 },
        { "bloomStrengthSlider",            K::imageListSlider,     8, "Bloom Strength", 0 },
        { "bloomStyleSegmentController",    K::segments,            9, "Bloom Style", 53 },
        { "mainColorChip",                  K::colour,             10, "Main Color", 35 },
        { "mainColorChip",                  K::colour,             10, "Secondary Color", 35 },
        { "TwoToneRandomButton",            K::button,             11, "Randomize Colors", 31 },
    };
    // Must stop on a mismatch, since the loop indexes expected by the number of recorded controls.
    ASSERT_EQ (page.controls.size(), std::size (expected));

    for (size_t i = 0; i < page.controls.size(); ++i)
    {
        const auto& got = page.controls[i];
        SCOPED_TRACE (expected[i].caption);
        EXPECT_EQ (got.control.name, expected[i].name);
        EXPECT_EQ (got.control.kind, expected[i].kind);
        EXPECT_EQ (got.row, expected[i].row);
        EXPECT_EQ (got.control.caption, expected[i].caption);
        EXPECT_EQ (got.control.height, expected[i].height);

        // A control that holds a setting needs somewhere to write it, be it a float, an index or a
        // colour. Picture bars and buttons hold none, so all three pointers must be null for them.
        const bool bound = got.control.value != nullptr || got.control.index != nullptr || got.control.colour != nullptr;
        EXPECT_EQ (bound, got.control.kind != K::pictureBar && got.control.kind != K::button);
    }

    // Every tooltip row says something of its own.
    juce::StringArray tooltips;
    for (auto& c : page.controls)
        if (c.control.kind == K::slider)
            tooltips.add (c.control.tooltip);
    EXPECT_EQ (tooltips.size(), 5);
    // If two sliders shared a tooltip, the list would shrink below five here. Passing false makes
    // the comparison case-sensitive.
    tooltips.removeDuplicates (false);
    EXPECT_EQ (tooltips.size(), 5);

    const auto* wash = find (page, Watercolor::washRowName);
    ASSERT_NE (wash, nullptr);
    EXPECT_EQ (wash->control.secondCaption, "Color Shift");
    EXPECT_EQ (wash->control.thumbnailGroup, "Morvane_Thumbnail_Washes");
    EXPECT_EQ (wash->control.fullSizeGroup, "Morvane_Washes");
    EXPECT_EQ (wash->control.listTitle, "Washes");
    EXPECT_TRUE (wash->control.popupInPage);
    const auto* bloom = find (page, Watercolor::bloomRowName);
    ASSERT_NE (bloom, nullptr);
    EXPECT_EQ (bloom->control.thumbnailGroup, "Morvane_Thumbnail_Blooms");
    EXPECT_EQ (bloom->control.listTitle, "Bloom");
    EXPECT_EQ (bloom->control.boundsExpression, "0, 0, left + parent.width, top + parent.height");
    EXPECT_FALSE (bloom->control.popupInPage);

    const auto* paper = find (page, "paperTextureSegmentController");
    // Seven titles match the paper styles 0 to 6, the top of the range being where larger values
    // are clamped.
    EXPECT_EQ (paper->control.segmentTitles.size(), 7);
    EXPECT_EQ (find (page, "bloomStyleSegmentController")->control.segmentTitles, juce::StringArray ({ "Normal", "Inverse" }));

    // The bound values show the settings; the lists are told the names.
    EXPECT_FLOAT_EQ (*find (page, "wetEdgeDetailSlider")->control.value, 0.75f);
    EXPECT_EQ (find (page, "mainColorChip", 1)->control.colour[1], 255);   // secondary red
    EXPECT_TRUE (page.selections.contains (juce::String (Watercolor::washRowName) + "=" + layer.getSettings().washFile));
    EXPECT_TRUE (page.selections.contains (juce::String (Watercolor::bloomRowName) + "=" + layer.getSettings().bloomFile));
}

TEST (EffectPanelDescription, ControlsAreKnownByNameAndTheirEditsReachTheSettings)
{
    // The test creates real juce::Component objects, which need JUCE's GUI side and message
    // manager set up for as long as they are used.
    juce::ScopedJuceInitialiser_GUI gui;
    RecordingFactory factory;
    ScopedFactory scoped (factory);
    TwoTone layer;
    UndoCounter owner;
    layer.setCallback (&owner);
    layer.buildPanel();
    auto& page = *factory.last;

    // A control writes its bound value, then reports itself.
    auto report = [&layer] (const juce::String& name)
    {
        // The component carries nothing but its name and is gone after the call, so the layer has
        // to take the new value from the binding and not from the control.
        juce::Component control (name);
        layer.controlChanged (&control);
    };

    *find (page, "saturationSlider")->control.value = 0.6f;
    report ("saturationSlider");
    EXPECT_FLOAT_EQ (layer.getSettings().saturation, 0.6f);

    *find (page, Watercolor::washRowName)->control.secondValue = 0.3f;
    report (Watercolor::washRowName);
    EXPECT_FLOAT_EQ (layer.getSettings().washHueShift, 0.3f);
    // Strength and hue shift share one row and one report, so the half that was not written must
    // keep its 0.25.
    EXPECT_FLOAT_EQ (layer.getSettings().washStrength, 0.25f);

    *find (page, "paperTextureSegmentController")->control.index = 5;
    report ("paperTextureSegmentController");
    EXPECT_EQ (layer.getSettings().textureStyle, 5);

    // The array runs alpha, red, green, blue. Entry 0 is not written and stays 255, the alpha
    // expected below. Both chips report under the same name, so the layer cannot tell from the
    // report which one changed.
    auto* chip = find (page, "mainColorChip", 1)->control.colour;
    chip[1] = 1; chip[2] = 2; chip[3] = 3;
    report ("mainColorChip");
    EXPECT_EQ (layer.getColours().secondaryColour, PixelColour::pack (255, 1, 2, 3));

    // None of the rows described to the page has this name, so the layer acts on the name alone,
    // with no bound value written first.
    report ("flipWashVerticleButton");
    EXPECT_TRUE (layer.getSettings().washFlippedVerticle);

    const auto before = layer.getColours();
    report ("TwoToneRandomButton");
    EXPECT_NE (layer.getColours().mainColour, before.mainColour);

    report ("someOtherControl");
    // One snapshot per report: saturation, wash row, paper style, chip, flip, random button and
    // the unknown name make seven.
    EXPECT_EQ (owner.pushes, 7);

    // A value out of range written into a binding is clamped on its way in.
    *find (page, "overallStrengthSlider")->control.value = 7.0f;
    report ("overallStrengthSlider");
    EXPECT_FLOAT_EQ (layer.getSettings().overallStrength, 1.0f);

    // Picks are told apart by the row that holds the list; the layer only compares the list
    // addresses, so two stand-in addresses do.
    const int dummyWash = 0, dummyBloom = 0;
    page.washList = reinterpret_cast<const GenericImageList*> (&dummyWash);
    page.bloomList = reinterpret_cast<const GenericImageList*> (&dummyBloom);
    const auto washes = listAssetPackEntries (WatercolorSettings::washesGroup, false);
    // With fewer than four washes listed, index 3 would be out of range, so the pick is tried only
    // when the asset pack provides enough.
    if (washes.size() > 3)
    {
        layer.imageListItemSelected (const_cast<GenericImageList*> (page.washList), 3);
        EXPECT_EQ (layer.getSettings().washFile, washes[3]);
    }
}

TEST (EffectPanelDescription, SavingTouchesNoControlSoWritersMayRunOnWorkers)
{
    RecordingFactory factory;
    ScopedFactory scoped (factory);
    TwoTone layer;
    layer.buildPanel();
    const int updatesAfterBuild = factory.last->updates;

    KwPropertySet saved;
    std::thread writer ([&] { layer.saveSettings (saved, {}); });
    writer.join();
    // An update during the save would have reached the page from the writer thread. The count is
    // read after join, so a late one cannot slip past.
    EXPECT_EQ (factory.last->updates, updatesAfterBuild);
    EXPECT_TRUE (saved.containsKey ("color2.alpha"));

    // Reading refreshes the panel (on the message thread).
    layer.loadSettings (saved, {});
    // Loaded values have to show in the controls, so the count must rise; by how much is left
    // open.
    EXPECT_GT (factory.last->updates, updatesAfterBuild);
}
