/*
 * Checks the base behaviour of a layer through probe layers: names and stored settings, the cached
 * output, the editor panel, add-on hooks, tools and the preset folder. The fakes do no real work;
 * they write into counters or a string list that the test owns and reads back afterwards. Because
 * layers, panels and add-ons still write there while they are destroyed, the tests declare the
 * recorder before the layer that uses it. The fixture registers the probe prototypes afresh for
 * each test.
 */
#include "layers/Layer.h"

#include "LayerTestSupport.h"
#include "support/RecordingLayerCallback.h"
#include "support/TestFiles.h"

#include <cstdlib>

namespace
{
    using LayerTest = ProbeRegistryTest;

    /** Counts what the layer asks of its editors, so leaks and early deletes show. */
    struct PanelCounts
    {
        // Goes up with each createPanel call and never down, so it tells a rebuilt editor from a
        // new one.
        int made = 0;
        // Raised and lowered by the panel's constructor and destructor; 0 at the end means that no
        // panel leaked.
        int alive = 0;
        int builds = 0;
        int refreshes = 0;
        Layer* madeFor = nullptr;
    };

    class FakePanel : public LayerPanel
    {
    public:
        // Keeps a reference into the factory, so the factory must outlive the panels it made.
        explicit FakePanel (PanelCounts& c) : counts (c) { ++counts.alive; }
        ~FakePanel() override { --counts.alive; }
        void build() override { ++counts.builds; }
        void refresh() override { ++counts.refreshes; }
        PanelCounts& counts;
    };

    class FakeFactory : public LayerPanelFactory
    {
    public:
        std::unique_ptr<LayerPanel> createPanel (Layer& layer) override
        {
            ++counts.made;
            counts.madeFor = &layer;
            return std::make_unique<FakePanel> (counts);
        }

        PanelCounts counts;
    };

    /** Installs a factory for one scope. */
    struct ScopedFactory
    {
        // Leaving the scope installs no factory, not the earlier one, so these scopes must not be
        // nested.
        explicit ScopedFactory (LayerPanelFactory& f) { LayerPanelFactory::setInstance (&f); }
        ~ScopedFactory() { LayerPanelFactory::setInstance (nullptr); }
    };

    /** Records the order of calls and removes itself from its layer when deleted. */
    class RecordingAddon : public AddonCallback
    {
    public:
        RecordingAddon (Layer& l, juce::StringArray& log) : layer (l), calls (log) {}
        // Runs while the layer is being destroyed as well, so the layer must still accept
        // removeAddon at that stage. The log entry comes first and shows the deletion even if the
        // removal went wrong.
        ~RecordingAddon() override { calls.add ("deleted"); layer.removeAddon (this); }

        void saveState (KwPropertySet& set, const LayerStorageOptions&) override
        {
            // The layer's own name key serves as a marker: "before" means the add-on was called
            // when the layer had not yet written its name into the set.
            calls.add ("save:" + juce::String (set.containsKey ("layerName") ? "after" : "before"));
        }

        void loadState (const KwPropertySet&, const LayerStorageOptions&) override { calls.add ("load"); }
        void controlChanged (const juce::String& name, const juce::var& value) override
        {
            // An empty name is logged as "null" and a void value adds nothing, so ("slider", 0.5)
            // gives "control:slider=0.5" and two empty arguments give "control:null".
            calls.add ("control:" + (name.isEmpty() ? juce::String ("null") : name) + (value.isVoid() ? "" : "=" + value.toString()));
        }
        void prepareMask (LayerRenderContext&) override { calls.add ("prepareMask"); }

        Layer& layer;
        juce::StringArray& calls;
    };

    /** Points the per-user folder at a scratch folder while it lives. */
    struct ScopedHome
    {
        // The initialiser copies the old value into a string before the body replaces it; the
        // pointer from getenv may not survive setenv. The change holds for the whole process, not
        // just for this test.
        explicit ScopedHome (const juce::File& home) : saved (std::getenv ("HOME"))
        {
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedHome() { setenv ("HOME", saved.toRawUTF8(), 1); }
        juce::String saved;
    };
}

//==============================================================================
TEST_F (LayerTest, NameFallsBackToTheTypeDisplayName)
{
    ProbeLayer layer;
    EXPECT_EQ (layer.getName(), "Probe");

    KwPropertySet set;
    set.setStringValue ("layerName", "Sky wash");
    layer.loadSettings (set, {});
    EXPECT_EQ (layer.getName(), "Sky wash");
}

TEST_F (LayerTest, LoadSettingsTakesDefaultsForMissingKeys)
{
    // A null text leaves the key out of the set altogether, which is a different case from a
    // stored "0". The "7" row shows that a number other than 1 also counts as visible.
    struct Case { const char* visibleText; bool startVisible; bool expectVisible; };
    const Case cases[] = {
        { nullptr, false, true },   // missing: visible again
        { "0",     true,  false },
        { "1",     false, true },
        { "7",     false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.visibleText == nullptr ? "missing" : c.visibleText);
        ProbeLayer layer;
        // The layer starts with values that differ from the defaults, so the checks below prove
        // that loading overwrites them and does not just leave them alone. The dirty flag is
        // cleared for the same reason: loading has to set it again.
        layer.setVisible (c.startVisible);
        layer.setName ("old");
        layer.setOpacity (0.25f);
        layer.setDirty (false);

        KwPropertySet set;

        if (c.visibleText != nullptr)
            set.setStringValue ("visible", c.visibleText);

        layer.loadSettings (set, {});
        EXPECT_EQ (layer.isVisible(), c.expectVisible);
        EXPECT_EQ (layer.getName(), "Probe");
        EXPECT_EQ (layer.getOpacity(), 1.0f);
        EXPECT_TRUE (layer.isDirty());
    }
}

TEST_F (LayerTest, SettingsRoundTripWithTheStoredKeys)
{
    ProbeLayer layer;
    layer.setName ("Top");
    layer.setOpacity (0.5f);
    layer.setVisible (false);

    KwPropertySet set;
    layer.saveSettings (set, {});
    // These compare the stored text, not just the values, since settings already saved depend on
    // the key names and on the forms "0.5" and "0".
    EXPECT_EQ (set.getValue ("layerName", {}), "Top");
    EXPECT_EQ (set.getValue ("layerOpacity", {}), "0.5");
    EXPECT_EQ (set.getValue ("visible", {}), "0");

    ProbeLayer copy;
    copy.loadSettings (set, {});
    EXPECT_EQ (copy.getName(), "Top");
    EXPECT_EQ (copy.getOpacity(), 0.5f);
    EXPECT_FALSE (copy.isVisible());
}

TEST_F (LayerTest, CopySettingsFromCopiesSettingsLinksAndSubLayers)
{
    // The stack and the callback are declared before the layers that point to them, so they are
    // destroyed after those layers.
    LayerManager stack;
    LayerCallback owner;
    ProbeLayer source;
    source.setName ("Original");
    source.step = 9;
    source.setSelected (true);
    source.setSavableInPreset (false);
    source.setManager (&stack);
    source.setCallback (&owner);

    auto sub = std::make_unique<ProbeSubLayer>();
    // Differs from the probe's default step of 1, so a sub-layer that was created but never given
    // its settings would show below.
    sub->step = 4;
    source.addSubLayer (std::move (sub));

    ProbeLayer copy;
    // Both layers are selected before the copy, so the unselected result shows that copying clears
    // the selection: it neither takes over the source's state nor keeps the copy's own.
    copy.setSelected (true);
    copy.copySettingsFrom (source);

    EXPECT_EQ (copy.getName(), "Original");
    EXPECT_EQ (copy.step, 9);
    EXPECT_FALSE (copy.isSelected());
    EXPECT_TRUE (copy.isDirty());
    EXPECT_FALSE (copy.isSavableInPreset());
    EXPECT_EQ (copy.getManager(), &stack);
    EXPECT_EQ (copy.getCallback(), &owner);

    ASSERT_EQ (copy.getSubLayers().size(), 1u);
    auto* copiedSub = dynamic_cast<ProbeSubLayer*> (copy.getSubLayers()[0].get());
    ASSERT_NE (copiedSub, nullptr);
    EXPECT_EQ (copiedSub->step, 4);
    // The copied sub-layer must be a new object whose parent is the copy. Sharing the source's
    // object would give it two owners.
    EXPECT_EQ (copiedSub->getParent(), &copy);
    EXPECT_NE (copiedSub, source.getSubLayers()[0].get());
}

//==============================================================================
TEST_F (LayerTest, OutputIsCachedUntilDirtyOrTheInputChangesSize)
{
    ProbeLayer layer;
    auto input = TestPictures::makePhotoLike (5, 3);
    LayerRenderContext context;
    context.input = input.get();

    auto* first = layer.getOutput (context);
    ASSERT_NE (first, nullptr);
    EXPECT_FALSE (layer.isDirty());
    EXPECT_EQ (layer.getOutput (context), first);
    EXPECT_EQ (layer.renderCount, 1);

    // Same size, other pixels: the cached output still comes back. The cache looks at the size and
    // the dirty flag, not at the contents, so whoever changes the input's pixels must mark the
    // layer dirty.
    auto sameSize = TestPictures::makePhotoLike (5, 3, 2);
    context.input = sameSize.get();
    EXPECT_EQ (layer.getOutput (context), first);
    EXPECT_EQ (layer.renderCount, 1);

    auto larger = TestPictures::makePhotoLike (6, 3);
    context.input = larger.get();
    auto* second = layer.getOutput (context);
    EXPECT_EQ (layer.renderCount, 2);
    EXPECT_EQ (second->getWidth(), 6);

    // Without an input there is no output, even though a cached picture exists, and no render is
    // counted.
    context.input = nullptr;
    EXPECT_EQ (layer.getOutput (context), nullptr);
    EXPECT_EQ (layer.renderCount, 2);
}

TEST_F (LayerTest, PrepareOutputKeepsPixelsForTheSameSizeAndZeroesANewPicture)
{
    Layer layer;
    // The input is solid white, so zeros in the new output further down cannot be pixels copied
    // from it.
    auto input = TestPictures::makeSolid (4, 4, 0xffffffffu);
    LayerRenderContext context;
    context.input = input.get();

    layer.prepareOutput (context);
    auto* output = layer.getOutputCache();
    ASSERT_NE (output, nullptr);
    // A marker value that neither clearing nor copying the white input would produce; finding it
    // again proves that the second call left the pixels alone.
    output->fill (0x11223344u);

    layer.prepareOutput (context);
    EXPECT_EQ (layer.getOutputCache(), output);
    EXPECT_EQ (output->getPixel (3, 3), 0x11223344u);

    // Goes from 4 x 4 to 2 x 5, which changes both sides, so the output has to be replaced by one
    // of the new size.
    auto other = TestPictures::makeSolid (2, 5, 0xffffffffu);
    context.input = other.get();
    layer.prepareOutput (context);
    ASSERT_NE (layer.getOutputCache(), nullptr);
    EXPECT_EQ (layer.getOutputCache()->getWidth(), 2);
    EXPECT_EQ (layer.getOutputCache()->getHeight(), 5);

    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ (layer.getOutputCache()->getPixel (x, y), 0u);
}

//==============================================================================
TEST_F (LayerTest, TheEditorIsMadeThroughTheFactoryOnceAndGoesWithReleaseEditorsOrTheLayer)
{
    // Declared outside the inner scope so that its counts can still be read once the layer is
    // gone.
    FakeFactory factory;
    ScopedFactory installed (factory);

    {
        Layer layer;
        EXPECT_EQ (layer.getPanel(), nullptr) << "made when the panel is built, not before";

        layer.buildPanel();
        ASSERT_NE (layer.getPanel(), nullptr);
        EXPECT_EQ (factory.counts.madeFor, &layer);
        auto* first = layer.getPanel();

        layer.buildPanel();
        EXPECT_EQ (layer.getPanel(), first) << "a second build rebuilds the same editor";
        EXPECT_EQ (factory.counts.made, 1);
        EXPECT_EQ (factory.counts.builds, 2);

        layer.refreshPanel();
        EXPECT_EQ (factory.counts.refreshes, 1);

        layer.releaseEditors();
        EXPECT_EQ (layer.getPanel(), nullptr);
        EXPECT_EQ (factory.counts.alive, 0);

        layer.refreshPanel();   // nothing to refresh
        EXPECT_EQ (factory.counts.refreshes, 1);

        layer.buildPanel();
        EXPECT_EQ (factory.counts.made, 2) << "a new editor after releaseEditors";
    }
    EXPECT_EQ (factory.counts.alive, 0) << "the layer deletes its editor";

    // Takes the factory away before the scope guard does, to test a layer that has none. The guard
    // setting null a second time changes nothing.
    LayerPanelFactory::setInstance (nullptr);
    Layer bare;
    bare.buildPanel();
    EXPECT_EQ (bare.getPanel(), nullptr) << "no factory, no editor";
    bare.refreshPanel();
    bare.releaseEditors();
}

TEST_F (LayerTest, AddonsSeeEveryHookAndMayRemoveThemselvesWhileTheLayerDies)
{
    // Outlives the layer, because the add-ons log "deleted" from their destructors when the inner
    // scope ends.
    juce::StringArray calls;

    {
        auto layer = std::make_unique<ProbeLayer>();
        layer->addAddon (std::make_unique<RecordingAddon> (*layer, calls));
        layer->addAddon (std::make_unique<RecordingAddon> (*layer, calls));
        EXPECT_EQ (layer->getNumAddons(), 2);

        KwPropertySet set;
        layer->saveSettings (set, {});
        layer->loadSettings (set, {});
        layer->controlChanged ({}, {});
        layer->controlChanged ("slider", 0.5);

        auto input = TestPictures::makeSolid (2, 2, 0xff000000u);
        LayerRenderContext context;
        context.input = input.get();
        layer->getOutput (context);
    }

    // Each hook reaches both add-ons before the next hook starts, hence the pairs. "save:before"
    // shows that add-ons store their state ahead of the layer's own name, and prepareMask arrives
    // during getOutput.
    EXPECT_EQ (calls.joinIntoString (","),
               "save:before,save:before,load,load,control:null,control:null,control:slider=0.5,control:slider=0.5,"
               "prepareMask,prepareMask,deleted,deleted");
}

TEST_F (LayerTest, AnAddonThatGoesWhileItIsToldEndsOnlyItself)
{
    // Each add-on logs its name; one deletes itself, one deletes a later one: every other add-on
    // is still told once, in order, and nothing is told twice.
    struct SelfRemovingAddon : AddonCallback
    {
        SelfRemovingAddon (Layer& l, juce::StringArray& log, juce::String n) : layer (l), calls (log), name (std::move (n)) {}
        // The layer was handed ownership, yet the add-on may be deleted directly. removeAddon
        // therefore has to let go of the pointer without deleting it, or the object would be
        // destroyed twice.
        ~SelfRemovingAddon() override { layer.removeAddon (this); }

        void controlChanged (const juce::String& control, const juce::var&) override
        {
            calls.add (name);

            // The name is logged first and nothing follows the delete, since no member may be
            // touched once the object is gone.
            if (control == "delete " + name)
                delete this;
            else if (victim != nullptr && control == "delete victim")
                delete victim;
        }

        Layer& layer;
        juce::StringArray& calls;
        juce::String name;
        AddonCallback* victim = nullptr;
    };

    juce::StringArray calls;
    ProbeLayer layer;
    // Plain pointers for the test's use; the layer owns the add-ons. The entry for "b" dangles
    // after the first round and is not used again.
    std::vector<SelfRemovingAddon*> added;

    for (const char* name : { "a", "b", "c", "d" })
    {
        auto addon = std::make_unique<SelfRemovingAddon> (layer, calls, name);
        added.push_back (addon.get());
        layer.addAddon (std::move (addon));
    }

    // Only "b" matches this text. It is deleted in the middle of the round, and "c" and "d" must
    // still get their turn, with none skipped because the list became shorter.
    layer.controlChanged ("delete b", {});
    EXPECT_EQ (calls.joinIntoString (","), "a,b,c,d");
    EXPECT_EQ (layer.getNumAddons(), 3);

    calls.clear();
    // "a" is told first and deletes "c" during its own turn. With "b" already gone, "d" is the
    // only one left to tell, and the count drops from 3 to 2.
    added[0]->victim = added[2];
    layer.controlChanged ("delete victim", {});
    EXPECT_EQ (calls.joinIntoString (","), "a,d") << "c left the list before its turn";
    EXPECT_EQ (layer.getNumAddons(), 2);
}

TEST_F (LayerTest, ReleasingTheEditorsDeactivatesTheLayersActiveTool)
{
    struct Tool : LayerTool
    {
        bool isActive() const override { return active; }
        bool active = false;
    };

    struct Owner : RecordingLayerCallback
    {
        void activateTool (LayerTool* tool) override
        {
            // Switches the old tool off before the new one on, so at most one is active; a null
            // tool just ends the current one. The base class then logs the call.
            if (current != nullptr)
                current->active = false;

            // The cast holds because this test adds no other kind of tool to the layer.
            current = static_cast<Tool*> (tool);

            if (current != nullptr)
                current->active = true;

            RecordingLayerCallback::activateTool (tool);
        }

        Tool* current = nullptr;
    };

    Owner owner;
    ProbeLayer layer;
    layer.setCallback (&owner);
    auto tool = std::make_unique<Tool>();
    auto* raw = tool.get();
    layer.addTool (std::move (tool));

    layer.releaseEditors();
    EXPECT_TRUE (owner.calls.isEmpty()) << "an inactive tool is left alone";

    // The request goes through the callback, which sets the tool's flag; that flag is what makes
    // the second release send a null activation.
    layer.setActiveTool (raw);
    ASSERT_TRUE (raw->isActive());
    layer.releaseEditors();
    EXPECT_FALSE (raw->isActive());
    EXPECT_EQ (owner.current, nullptr);
    EXPECT_EQ (owner.calls.joinIntoString (","), "activate,activate null");
    EXPECT_EQ (layer.getTools().size(), 1u) << "the tools stay with the layer";
}

//==============================================================================
TEST_F (LayerTest, EffectPresetsNeedMoreThanOneFile)
{
    // Created before the HOME guard and so destroyed after it: HOME points back to its old value
    // before the scratch folder object goes.
    TestFiles::ScratchFolder scratch;
    ScopedHome home (scratch.get());

    ProbeLayer layer;
    const auto folder = layer.getEffectPresetsFolder();
    EXPECT_EQ (folder, scratch.getChildFile (".config/Morvane/EffectPresets/Probe"));
    EXPECT_FALSE (layer.hasEffectPresets()) << "missing folder";

    ASSERT_TRUE (folder.createDirectory());
    EXPECT_FALSE (layer.hasEffectPresets()) << "empty folder";

    folder.getChildFile ("Style 01.pre").replaceWithText ("x");
    folder.getChildFile (".hidden").replaceWithText ("x");
    folder.getChildFile ("sub").createDirectory();
    folder.getChildFile ("sub").getChildFile ("Style 02.pre").replaceWithText ("x");
    EXPECT_FALSE (layer.hasEffectPresets()) << "one visible file; hidden files and sub-folders do not count";

    // Has the same base name and another extension, yet it counts as the second file. The number
    // of visible files decides, not their type.
    folder.getChildFile ("Style 01.jpg").replaceWithText ("x");
    EXPECT_TRUE (layer.hasEffectPresets());
}
