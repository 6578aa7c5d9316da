/*
 * Exercises the option pages that layers build for their effect controls, checking layout,
 * captions and defaults, and the path from a control to the layer's settings and back. A test
 * installs a panel factory, builds a layer's panel, finds controls in the component tree by type
 * and name, operates them, and reads the layer's settings and a recorder that counts undo pushes
 * and render requests. The factory is global state, so it has to be installed before a panel is
 * built and cleared before its owner dies. Notifications sent asynchronously take effect once the
 * message queue has been pumped.
 */
#include "WidgetTestSupport.h"

#include "imaging/assetpack/AssetPack.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/LayerCallback.h"
#include "layers/LayerManager.h"
#include "layers/LayerManagerCallback.h"
#include "layers/LayerSettingsText.h"
#include "layers/TwoTone.h"
#include "panels/KwLabelImageListSlider.h"
#include "panels/effects/EffectOptionPage.h"
#include "panels/effects/EffectPanelFactory.h"
#include "panels/effects/TwoToneEditor.h"
#include "widgets/KwColorPicker.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwLabelSlider.h"
#include "widgets/KwLayoutController.h"
#include "widgets/KwThreeImageButton.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    /** Every component under root (root included) of type T named name, in tree order. */
    template <typename T>
    std::vector<T*> findAll (juce::Component& root, const juce::String& name)
    {
        // The walk adds a component before its children, so results come out parent first and
        // siblings in child order. Tests rely on this to tell apart components that share a name,
        // by index.
        std::vector<T*> found;
        // The lambda is held in a std::function because it calls itself through the captured
        // variable; a lambda stored with auto could not name itself this way.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            if (auto* t = dynamic_cast<T*> (&c); t != nullptr && c.getName() == name)
                found.push_back (t);
            // Children are visited even when the component itself matched, so a row and a
            // same-named control inside it are both found if both are of type T.
            for (auto* child : c.getChildren())
                walk (*child);
        };
        walk (root);
        return found;
    }

    // Returns null when nothing matches and also when several components do, so a test that
    // asserts a non-null result has also checked that the name is unique for that type under root.
    template <typename T>
    T* findOne (juce::Component& root, const juce::String& name)
    {
        auto all = findAll<T> (root, name);
        return all.size() == 1 ? all.front() : nullptr;
    }

    /** What the layer asks of its owner and of the stack. */
    struct Recorder : public LayerCallback,
                      public LayerManagerCallback
    {
        // Counts calls and does nothing else. One object serves both as the layer's owner and as
        // the stack's callback, so a render request is counted whichever of the two interfaces it
        // arrives through.
        void pushUndoSnapshot() override { ++undoPushes; }
        void startPreviewRender (bool, const KwFloatRect*) override { ++renders; }
        void reset() { undoPushes = renders = 0; }

        int undoPushes = 0;
        int renders = 0;
    };

    /** The panel factory installed, a workspace, and an effect layer with an owner and a stack. */
    template <typename EffectType>
    struct PanelFixture
    {
        // The factory is installed before the layer exists, so it is in place by the time
        // buildPage() asks for a panel. The stack gets its callback before the layer is attached
        // to it.
        PanelFixture()
        {
            WidgetTest::ensureKitPictures();
            LayerPanelFactory::setInstance (&factory);
            stack.setCallback (&recorder);
            layer = std::make_unique<EffectType>();
            layer->setManager (&stack);
            layer->setCallback (&recorder);
        }

        ~PanelFixture()
        {
            // The layer, with any editors it still has, goes first, while the factory is still
            // installed and the stack and recorder it points to are alive. The global pointer is
            // then cleared because the factory is a member and dies with this fixture.
            layer.reset();
            LayerPanelFactory::setInstance (nullptr);
        }

        // Builds the panel and returns its single page. The reference belongs to the layer's
        // editor, so it is good only until the editors are released or the panel is built again.
        EffectOptionPage& buildPage()
        {
            layer->buildPanel();
            auto* editor = LayerEditor::of (*layer);
            // These are EXPECT rather than ASSERT because gtest's fatal assertions return without
            // a value, which a function returning a reference cannot do.
            EXPECT_NE (editor, nullptr);
            const auto pages = editor->getPages();
            EXPECT_EQ (pages.size(), 1u);
            // Counts start from zero at the moment the caller gets the page, also when a test
            // builds the panel a second time.
            recorder.reset();
            return *pages.front();
        }

        LayerEditor& editor() { return *LayerEditor::of (*layer); }

        WidgetTest::FakeController controller;
        EffectPanelFactory factory;
        Recorder recorder;
        LayerManager stack;
        std::unique_ptr<EffectType> layer;
    };

    // Turns the settings into one text, so a single comparison covers all that saveTo() stores and
    // a failure prints both sides in full.
    juce::String settingsText (const WatercolorSettings& s)
    {
        KwPropertySet set;
        s.saveTo (set);
        return LayerSettingsText::toPlistText (set);
    }

    /** A row of the page's column: its name, the names of a pair's two halves, or a bar's label. */
    juce::String describeRow (juce::Component& row)
    {
        // A row with its own name is described by that alone. An unnamed row that holds
        // paintAreaSizeSlider and saturationSlider becomes "paintAreaSizeSlider+saturationSlider";
        // unnamed children and the layout scroller are left out.
        if (row.getName().isNotEmpty())
            return row.getName();

        juce::StringArray parts;
        for (auto* child : row.getChildren())
            if (child->getName().isNotEmpty() && child->getName() != "KwLayoutComponentScroller")
                parts.add (child->getName());
        return parts.joinIntoString ("+");
    }

    // Lists the rows in the column's own order, so comparing the result checks both which rows
    // exist and how they are stacked.
    juce::StringArray describeRows (EffectOptionPage& page)
    {
        juce::StringArray rows;
        for (auto* row : page.getController().getRows())
            rows.add (describeRow (*row));
        return rows;
    }

    // Tests that use the wash and bloom lists assert this first, because without thumbnails in the
    // pack there is nothing to list or pick.
    bool packPresent() { return countAssetPackEntries (WatercolorEditor::washThumbnailsGroup) > 0; }
}

namespace
{
    // A layer that is not an effect, with a page count the test can choose. The count has to be
    // set before buildPanel(), since that is when the pages are made.
    class PagedLayer : public Layer
    {
    public:
        int getOptionPageCount() const override { return pages; }
        bool hasScrollingOptionPages() const override { return true; }
        int pages = 0;
    };

    // Stands in for a control on the panel and counts how often a refresh reaches it.
    struct CountingElement : public KwUpdateComponent
    {
        void update() override { ++updates; }
        int updates = 0;
    };

    /** Installs the effect panel factory for one scope. */
    struct ScopedEffectPanels
    {
        // Declare this before any layer in a test. Locals are destroyed in reverse order, so the
        // layers and their editors are then gone before the factory is uninstalled.
        ScopedEffectPanels() { WidgetTest::ensureKitPictures(); LayerPanelFactory::setInstance (&factory); }
        ~ScopedEffectPanels() { LayerPanelFactory::setInstance (nullptr); }
        WidgetTest::FakeController controller;
        EffectPanelFactory factory;
    };
}

TEST (EffectPanel, ALayersEditorMakesItsOptionPagesFromTheLayersHooks)
{
    ScopedEffectPanels panels;

    struct Case { int pageCount; int expectedPages; };

    // A layer that asks for no pages still gets one, so 0 gives 1, while 3 gives 3.
    for (auto c : { Case { 0, 1 }, Case { 3, 3 } })
    {
        PagedLayer layer;
        layer.pages = c.pageCount;
        layer.buildPanel();

        auto* editor = LayerEditor::of (layer);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (&editor->getLayer(), &layer);
        EXPECT_EQ (dynamic_cast<WatercolorEditor*> (editor), nullptr) << "a plain layer gets a plain editor";

        const auto pages = editor->getPages();
        // Fatal, because the loop below indexes the pages up to the expected count.
        ASSERT_EQ ((int) pages.size(), c.expectedPages);

        for (int i = 0; i < c.expectedPages; ++i)
        {
            auto* page = pages[(size_t) i];
            // Pages of a plain layer are named by their index, so three pages are "0", "1" and
            // "2", and just the first starts out visible.
            EXPECT_EQ (page->getName(), juce::String (i));
            EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 256, 1000));
            EXPECT_EQ (page->isVisible(), i == 0);
            EXPECT_TRUE (page->getScroller().dragScrollEnabled);
        }

        CountingElement element;
        editor->addPanelElement (&element);
        // The refresh is asked of the layer, not the editor, so this shows that it is passed on to
        // the editor's elements, and once rather than several times.
        layer.refreshPanel();
        EXPECT_EQ (element.updates, 1);

        // With three pages, a second build that added to the first would leave six.
        layer.buildPanel();
        EXPECT_EQ ((int) editor->getPages().size(), c.expectedPages) << "building again replaces the pages";

        layer.releaseEditors();
        EXPECT_EQ (LayerEditor::of (layer), nullptr);
    }

    // The effects get their own editors.
    Watercolor watercolor;
    TwoTone twoTone;
    watercolor.buildPanel();
    twoTone.buildPanel();
    EXPECT_NE (dynamic_cast<WatercolorEditor*> (LayerEditor::of (watercolor)), nullptr);
    // The cast above would also succeed for a class derived from WatercolorEditor, so this rules
    // out separately that a watercolour layer was given the Two Tone editor.
    EXPECT_EQ (dynamic_cast<TwoToneEditor*> (LayerEditor::of (watercolor)), nullptr);
    EXPECT_NE (dynamic_cast<TwoToneEditor*> (LayerEditor::of (twoTone)), nullptr);
}

// Follows the ownership of the editor's container. Until it is taken, it dies with the editor;
// after takeContainer() the caller's unique_ptr owns it and the editor's end leaves it alone.
TEST (EffectPanel, TheContainerGoesWithAnEditorThatNeverShowedItAndStaysWithTheTreeThatTookIt)
{
    ScopedEffectPanels panels;
    // A SafePointer becomes null when its component is deleted, so these two watch the containers
    // without owning them and can be read after the layers are gone.
    juce::Component::SafePointer<juce::Component> kept, taken;

    {
        Layer layer;
        layer.buildPanel();
        auto* editor = LayerEditor::of (layer);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getContainer(), editor->getContainer()) << "made on first use, then kept";
        EXPECT_EQ (editor->getContainer()->getName(), "");
        kept = editor->getContainer();
    }
    EXPECT_EQ (kept.getComponent(), nullptr) << "deleted with the layer's editor";

    // Declared outside the block so that the container it receives can outlive both the editor and
    // the layer.
    std::unique_ptr<KwComponent> shown;
    {
        Layer layer;
        layer.buildPanel();
        shown = LayerEditor::of (layer)->takeContainer();
        taken = shown.get();
        layer.releaseEditors();
    }
    EXPECT_NE (taken.getComponent(), nullptr) << "the interface tree owns a container it took";
    shown.reset();
}

TEST (EffectPanel, WatercolorPageRowsCaptionsTooltipsRangesAndDefaults)
{
    PanelFixture<Watercolor> f;
    ASSERT_TRUE (packPresent()) << "the generated asset pack (MORVANE_ASSET_PACK) is needed";
    auto& page = f.buildPage();

    EXPECT_EQ (page.getName(), "Adjust");
    EXPECT_EQ (page.getTitle(), "Adjust");
    EXPECT_EQ (page.getController().spacing, 5);
    EXPECT_EQ (page.getController().topMargin, 3);
    // Order and spelling both count, "Verticle" included, since the other tests look controls up
    // by these names. A plus sign joins the parts of one row, so this is ten rows.
    EXPECT_EQ (describeRows (page), juce::StringArray ({
        "overallStrengthSlider", "paintAreaSizeSlider+saturationSlider", "wetEdgeStrengthSlider", "wetEdgeDetailSlider",
        "paperTextureSegmentController", "washBarLabel+flipWashHorizontalButton+flipWashVerticleButton", "washStrengthSlider",
        "bloomBarLabel+flipBloomHorizontalButton+flipBloomVerticleButton", "bloomStrengthSlider", "bloomStyleSegmentController" }));

    // What one slider should look like on a new layer. Two entries may name the same row, as
    // washStrengthSlider does, and then differ in which slider and which caption label they mean.
    struct SliderRow
    {
        const char* row;
        int which;               // 0 the row's first slider, 1 its second
        const char* captionLabel;
        const char* caption;
        const char* tooltip;
        double value;            // a new layer's setting
    };
    const SliderRow sliders[] = {
        { "overallStrengthSlider", 0, "KwLabelSliderLabel", "Global Strength",
          "Adjusts the overall strength of the effect on the image.", 1.0 },
        { "paintAreaSizeSlider", 0, "KwLabelSliderLabel", "Color Detail",
          "Move the slider to the left to add more colors to your image which will increase detail in your image.", 0.5 },
        { "saturationSlider", 0, "KwLabelSliderLabel", "Enhance Colors",
          "Increase the Saturation of the image making the image more bright and colorful.", 0.25 },
        { "wetEdgeStrengthSlider", 0, "KwLabelSliderLabel", "Wet Edge Strength",
          "Darkens the edges where the painted areas meet, as wet paint gathers there while it dries. "
          "Move the slider to the right for darker edges.", 0.5 },
        { "wetEdgeDetailSlider", 0, "KwLabelSliderLabel", "Wet Edge Detail",
          "Move the slider to the right to make the wet edges follow the smaller shapes of your image, "
          "or to the left for broad, soft edges.", 0.75 },
        { "washStrengthSlider", 0, "KwLabelImageListTwoSlidersLabel", "Wash Strength",
          "Increase the visibility of the colors in the chosen Wash.", 0.25 },
        { "washStrengthSlider", 1, "KwLabelImageListTwoSlidersLabelSecondary", "Color Shift",
          "Move the slider to change the colors of the chosen Wash. ", 0.0 },
        { "bloomStrengthSlider", 0, "KwLabelImageListSliderLabel", "Bloom Strength", "", 0.5 },
    };

    for (const auto& s : sliders)
    {
        SCOPED_TRACE (s.caption);
        // The row and the sliders inside it share a name and are told apart by type: KwSlider
        // finds the row, KwSliderBase the sliders it holds.
        auto* row = findOne<KwSlider> (page, s.row);
        ASSERT_NE (row, nullptr);
        auto* caption = findOne<juce::Label> (*row, s.captionLabel);
        ASSERT_NE (caption, nullptr);
        EXPECT_EQ (caption->getText(), s.caption);
        EXPECT_EQ (caption->getFont().getHeight(), 12.0f);

        const auto inner = findAll<KwSliderBase> (*row, s.row);
        // Guards the index below. For the Color Shift entry, with which equal to 1, the row must
        // hold at least two sliders.
        ASSERT_GT ((int) inner.size(), s.which);
        auto* slider = inner[(size_t) s.which];
        EXPECT_EQ (slider->getTooltip(), s.tooltip);
        EXPECT_EQ (slider->getMinimum(), 0.0);
        EXPECT_EQ (slider->getMaximum(), 1.0);
        EXPECT_EQ (slider->getInterval(), 0.01);
        // The defaults listed are 0, 0.25, 0.5, 0.75 and 1, which float holds exactly, so a float
        // setting widened to double still compares equal.
        EXPECT_DOUBLE_EQ (slider->getValue(), s.value);
    }

    // The two rows shown side by side, the rows of the full width.
    EXPECT_EQ (findOne<KwSlider> (page, "paintAreaSizeSlider")->getParentComponent(),
               findOne<KwSlider> (page, "saturationSlider")->getParentComponent());
    EXPECT_EQ (findOne<KwSlider> (page, "overallStrengthSlider")->getWidth(), page.getController().getWidth());

    struct SegmentRow { const char* name; const char* caption; juce::StringArray titles; };
    const SegmentRow segmentRows[] = {
        { "paperTextureSegmentController", "Paper Style", { "1", "2", "3", "4", "5", "6", "7" } },
        { "bloomStyleSegmentController", "Bloom Style", { "Normal", "Inverse" } },
    };
    for (const auto& s : segmentRows)
    {
        SCOPED_TRACE (s.name);
        auto* row = findOne<KwLabelSegmentController> (page, s.name);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getCaptionLabel().getText(), s.caption);
        EXPECT_EQ (row->getSegmentController().getTitles(), s.titles);
        EXPECT_EQ (row->getSegmentController().getNumSegments(), s.titles.size());
        // Selection counts from zero, so a new layer shows paper "1" and the "Normal" bloom.
        EXPECT_EQ (row->getSegmentController().getSelectedIndex(), 0);
        EXPECT_EQ (row->getSegmentController().defaultTooltip, "");
        EXPECT_EQ (row->getHeight(), 53);
    }

    struct Bar { const char* label; const char* text; const char* flipH; const char* flipV; };
    for (const Bar& b : { Bar { "washBarLabel", "Wash", "flipWashHorizontalButton", "flipWashVerticleButton" },
                          Bar { "bloomBarLabel", "Bloom", "flipBloomHorizontalButton", "flipBloomVerticleButton" } })
    {
        SCOPED_TRACE (b.label);
        auto* label = findOne<KwLabel> (page, b.label);
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), b.text);
        // The label runs from x 15 to 205 and so lies across the flip buttons, which start at 105
        // and 180. That is why it must let mouse clicks through, as checked below.
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (15, 3, 190, 23));
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (250, 250, 250));
        // Both flags start as true, so a false result can only have come from the call that fills
        // them in.
        bool clicks = true, childClicks = true;
        label->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);
        EXPECT_EQ (label->getParentComponent()->getHeight(), 28);

        auto* flipH = findOne<KwImageButton> (page, b.flipH);
        auto* flipV = findOne<KwImageButton> (page, b.flipV);
        ASSERT_NE (flipH, nullptr);
        ASSERT_NE (flipV, nullptr);
        EXPECT_EQ (flipH->getBounds(), juce::Rectangle<int> (105, 2, 26, 24));
        EXPECT_EQ (flipV->getBounds(), juce::Rectangle<int> (180, 2, 26, 24));
        EXPECT_EQ (flipH->getTooltip(), "Flip the image horizontally.");
        EXPECT_EQ (flipV->getTooltip(), "Flip the image vertically.");
    }

    auto* wash = findOne<KwLabelImageListTwoSliders> (page, Watercolor::washRowName);
    auto* bloom = findOne<KwLabelImageListSlider> (page, Watercolor::bloomRowName);
    ASSERT_NE (wash, nullptr);
    ASSERT_NE (bloom, nullptr);
    EXPECT_EQ (wash->getImageList()->title, "Washes");
    EXPECT_EQ (bloom->getImageList()->title, "Bloom");
    EXPECT_EQ (wash->getImageList()->getOpener()->getTooltip(), "Choose a wash to add color to your image.");
    EXPECT_EQ (bloom->getImageList()->getOpener()->getTooltip(), "");
    // The list shows thumbnails while the setting names the full-size picture. The count is
    // therefore checked against the thumbnail group, and the selection against the file name in
    // the settings.
    EXPECT_EQ (wash->getImageList()->getEntryCount(), countAssetPackEntries (WatercolorEditor::washThumbnailsGroup));
    EXPECT_EQ (bloom->getImageList()->getEntryCount(), countAssetPackEntries (WatercolorEditor::bloomThumbnailsGroup));
    EXPECT_EQ (wash->getImageList()->getSelectedFullSizeEntry(), f.layer->getSettings().washFile);
    EXPECT_EQ (bloom->getImageList()->getSelectedFullSizeEntry(), f.layer->getSettings().bloomFile);

    // Building reports nothing.
    EXPECT_EQ (f.recorder.undoPushes, 0);
    EXPECT_EQ (f.recorder.renders, 0);
}

// The cases run on one layer and build on each other: each takes the settings as the previous case
// left them, so the order of the tables is part of the test.
TEST (EffectPanel, EachWatercolorControlByNameWritesItsSettingWithOneUndoAndOneRender)
{
    PanelFixture<Watercolor> f;
    ASSERT_TRUE (packPresent());
    auto& page = f.buildPage();
    using S = WatercolorSettings;

    // The pointer to member names the one setting a slider should write, which lets a single loop
    // handle all the sliders.
    struct SliderCase { const char* name; int which; double value; float S::* field; };
    const SliderCase sliderCases[] = {
        { "overallStrengthSlider", 0, 0.37, &S::overallStrength },
        { "paintAreaSizeSlider",   0, 0.81, &S::paintAreaSize },
        { "saturationSlider",      0, 0.66, &S::saturation },
        { "wetEdgeStrengthSlider", 0, 0.12, &S::wetEdgeStrength },
        { "wetEdgeDetailSlider",   0, 0.93, &S::wetEdgeDetail },
        { "washStrengthSlider",    0, 0.44, &S::washStrength },
        { "washStrengthSlider",    1, 0.29, &S::washHueShift },
        { "bloomStrengthSlider",   0, 0.71, &S::bloomStrength },
    };

    for (const auto& c : sliderCases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.which));
        // The expected result is the current settings with one field changed. Comparing the full
        // text afterwards therefore also catches a control that writes a second setting.
        auto expected = f.layer->getSettings();
        expected.*c.field = (float) c.value;

        const auto sliders = findAll<KwSliderBase> (page, c.name);
        ASSERT_GT ((int) sliders.size(), c.which);
        f.recorder.reset();
        // The notification is asynchronous, so the setting is written only once the queue is
        // pumped; checking before that would see the old value.
        sliders[(size_t) c.which]->setValue (c.value, juce::sendNotificationAsync);   // what a release does
        WidgetTest::pumpMessages();

        EXPECT_EQ (settingsText (f.layer->getSettings()), settingsText (expected));
        EXPECT_EQ (f.recorder.undoPushes, 1);
        EXPECT_EQ (f.recorder.renders, 1);
    }

    struct ClickCase
    {
        const char* name;
        int segment;   // -1: a button
        std::function<void (S&)> change;
    };
    // The flips toggle instead of setting a fixed value. The first one is listed twice so that the
    // second click has to turn it back, again with its own undo push and render.
    const ClickCase clickCases[] = {
        { "paperTextureSegmentController", 4, [] (S& s) { s.textureStyle = 4; } },
        { "paperTextureSegmentController", 6, [] (S& s) { s.textureStyle = 6; } },
        { "bloomStyleSegmentController",   1, [] (S& s) { s.bloomStyle = 1; } },
        { "flipWashHorizontalButton",     -1, [] (S& s) { s.washFlippedHorizontal = ! s.washFlippedHorizontal; } },
        { "flipWashHorizontalButton",     -1, [] (S& s) { s.washFlippedHorizontal = ! s.washFlippedHorizontal; } },
        { "flipWashVerticleButton",       -1, [] (S& s) { s.washFlippedVerticle = ! s.washFlippedVerticle; } },
        { "flipBloomHorizontalButton",    -1, [] (S& s) { s.bloomFlippedHorizontal = ! s.bloomFlippedHorizontal; } },
        { "flipBloomVerticleButton",      -1, [] (S& s) { s.bloomFlippedVerticle = ! s.bloomFlippedVerticle; } },
    };

    for (const auto& c : clickCases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.segment));
        auto expected = f.layer->getSettings();
        c.change (expected);
        f.recorder.reset();

        if (c.segment >= 0)
        {
            auto* row = findOne<KwLabelSegmentController> (page, c.name);
            ASSERT_NE (row, nullptr);
            // triggerClick() posts the click instead of running it at once, hence the pump after
            // both branches.
            row->getSegmentController().getButton (c.segment)->triggerClick();
        }
        else
        {
            auto* button = findOne<KwImageButton> (page, c.name);
            ASSERT_NE (button, nullptr);
            button->triggerClick();
        }
        WidgetTest::pumpMessages();

        EXPECT_EQ (settingsText (f.layer->getSettings()), settingsText (expected));
        EXPECT_EQ (f.recorder.undoPushes, 1);
        EXPECT_EQ (f.recorder.renders, 1);
    }

    // A change made elsewhere without a refresh is not undone by the next control's stale values.
    auto reset = f.layer->getSettings();
    reset.overallStrength = 0.9f;
    // The overall slider still stands at 0.37 from the first case while the setting is now 0.9. A
    // handler that wrote all the sliders back, rather than its own, would return the setting to
    // 0.37.
    f.layer->setSettings (reset);
    findAll<KwSliderBase> (page, "saturationSlider").front()->setValue (0.2, juce::sendNotificationAsync);
    WidgetTest::pumpMessages();
    EXPECT_FLOAT_EQ (f.layer->getSettings().overallStrength, 0.9f);
    EXPECT_FLOAT_EQ (f.layer->getSettings().saturation, 0.2f);

    // Picks in the two lists are recognised through the rows that hold them.
    const auto washes = listAssetPackEntries (WatercolorSettings::washesGroup, false);
    const auto blooms = listAssetPackEntries (WatercolorSettings::bloomsGroup, false);
    auto* washList = findOne<KwLabelImageListTwoSliders> (page, Watercolor::washRowName)->getImageList();
    auto* bloomList = findOne<KwLabelImageListSlider> (page, Watercolor::bloomRowName)->getImageList();

    f.recorder.reset();
    // Calls the handler directly with the list and an index, so there is nothing to pump. The
    // index is turned into the picture's name, which is what the settings store.
    f.editor().imageListItemSelected (washList, 2);
    EXPECT_EQ (f.layer->getSettings().washFile, washes[2]);
    f.editor().imageListItemSelected (bloomList, 3);
    EXPECT_EQ (f.layer->getSettings().bloomFile, blooms[3]);
    EXPECT_EQ (f.recorder.undoPushes, 2);
    EXPECT_EQ (f.recorder.renders, 2);

    f.recorder.reset();
    // The size is the first index out of range. Such a pick has to leave the setting as it was and
    // must not push an undo step or ask for a render.
    f.editor().imageListItemSelected (washList, washes.size());   // beyond the pictures: nothing at all
    EXPECT_EQ (f.layer->getSettings().washFile, washes[2]);
    EXPECT_EQ (f.recorder.undoPushes, 0);
    EXPECT_EQ (f.recorder.renders, 0);
}

TEST (EffectPanel, TwoToneColourRowsAndRandomColoursButton)
{
    PanelFixture<TwoTone> f;
    ASSERT_TRUE (packPresent());
    auto& page = f.buildPage();

    const auto rows = describeRows (page);
    // The ten watercolour rows come first and keep their order, so index 9 is still the bloom
    // style. The colour chips and the random button add the other two.
    ASSERT_EQ (rows.size(), 12);
    EXPECT_EQ (rows[9], "bloomStyleSegmentController");
    EXPECT_EQ (rows[10], "mainColorChip+mainColorChip");

    // Both chips carry the same name, so position tells them apart: 0 is the main colour, 1 the
    // secondary.
    const auto chips = findAll<KwLabelColorPicker> (page, "mainColorChip");
    ASSERT_EQ (chips.size(), 2u);
    EXPECT_EQ (chips[0]->getLabel().getText(), "Main Color");
    EXPECT_EQ (chips[1]->getLabel().getText(), "Secondary Color");
    EXPECT_EQ (chips[0]->getHeight(), 35);
    EXPECT_EQ (chips[0]->getParentComponent(), chips[1]->getParentComponent());
    EXPECT_EQ (chips[0]->getPicker().getColour(), juce::Colour (200, 125, 25));
    EXPECT_EQ (chips[1]->getPicker().getColour(), juce::Colour (255, 245, 82));

    // Each caption has the room it needs inside its half of the row, before its chip.
    for (auto* chip : chips)
    {
        auto& label = chip->getLabel();
        const auto border = label.getBorderSize();
        EXPECT_GE (label.getX(), 0) << label.getText();
        EXPECT_LT (label.getRight(), chip->getPicker().getX()) << label.getText();
        // Measures the caption in the label's own font against the label's width less its border,
        // the space in which the text is really drawn.
        EXPECT_LE (label.getFont().getStringWidthFloat (label.getText()), (float) (label.getWidth() - border.getLeftAndRight()))
            << label.getText() << " in " << chip->getWidth();
    }

    auto* random = findOne<KwThreeImageButton> (page, "TwoToneRandomButton");
    ASSERT_NE (random, nullptr);
    ASSERT_NE (random->getCaptionLabel(), nullptr);
    EXPECT_EQ (random->getCaptionLabel()->getText(), "Randomize Colors");
    // The button starts 5 pixels in and is 5 narrower than the column, so its right edge meets the
    // column's.
    EXPECT_EQ (random->getBounds(), juce::Rectangle<int> (5, 0, page.getController().getWidth() - 5, 31));
    EXPECT_EQ (random->getParentComponent()->getName(), "");
    EXPECT_EQ (random->getParentComponent()->getHeight(), 31);

    // A picked colour: written, taken into the layer, one snapshot, one render.
    chips[0]->colourChanged (&chips[0]->getPicker(), { 255, 10, 20, 30 });
    EXPECT_EQ (f.layer->getColours().mainColour, PixelColour::pack (255, 10, 20, 30));
    // A chip writes its own colour only; the secondary one still has its default.
    EXPECT_EQ (f.layer->getColours().secondaryColour, TwoToneColours::defaults().secondaryColour);
    EXPECT_EQ (f.recorder.undoPushes, 1);
    EXPECT_EQ (f.recorder.renders, 1);

    // The same colour again is not a change.
    chips[0]->colourChanged (&chips[0]->getPicker(), { 255, 10, 20, 30 });
    // The count has not been reset since the first pick, so 1 means the repeated colour added no
    // undo step.
    EXPECT_EQ (f.recorder.undoPushes, 1);

    f.recorder.reset();
    const auto before = f.layer->getColours();
    random->triggerClick();
    WidgetTest::pumpMessages();
    const auto after = f.layer->getColours();
    EXPECT_NE (after.mainColour, before.mainColour);
    EXPECT_NE (after.secondaryColour, before.secondaryColour);
    // Both colours change in one click, yet this is one step for the user to undo and one render.
    EXPECT_EQ (f.recorder.undoPushes, 1);
    EXPECT_EQ (f.recorder.renders, 1);
    // The chip has to show the new colour without being told by the test. The three-argument
    // Colour is opaque, so the alpha is compared as well.
    EXPECT_EQ (chips[0]->getPicker().getColour().getARGB(),
               juce::Colour ((juce::uint8) PixelColour::red (after.mainColour), (juce::uint8) PixelColour::green (after.mainColour),
                             (juce::uint8) PixelColour::blue (after.mainColour)).getARGB());

    // The watercolour rows still reach the watercolour settings.
    findOne<KwImageButton> (page, "flipBloomVerticleButton")->triggerClick();
    WidgetTest::pumpMessages();
    EXPECT_TRUE (f.layer->getSettings().bloomFlippedVerticle);
    // Counted since the reset before the random click: one push for that click and one for this
    // flip.
    EXPECT_EQ (f.recorder.undoPushes, 2);
}

TEST (EffectPanel, LoadUndoAndRandomiseReselectTheListsByName)
{
    PanelFixture<TwoTone> f;
    ASSERT_TRUE (packPresent());
    auto& page = f.buildPage();
    auto* washList = findOne<KwLabelImageListTwoSliders> (page, Watercolor::washRowName)->getImageList();
    auto* bloomList = findOne<KwLabelImageListSlider> (page, Watercolor::bloomRowName)->getImageList();
    const auto washes = listAssetPackEntries (WatercolorSettings::washesGroup, false);
    const auto blooms = listAssetPackEntries (WatercolorSettings::bloomsGroup, false);
    // Fatal, because the test uses indices 5 and 6 of both lists.
    ASSERT_GT (washes.size(), 6);
    ASSERT_GT (blooms.size(), 6);

    // A style or an undo snapshot: the stored names may carry an extension.
    KwPropertySet stored;
    // Saving first gives a complete set of stored values, so that loading it changes only the
    // three replaced below.
    f.layer->saveSettings (stored, {});
    // One name is stored with an extension and the other without, and both must lead to the
    // matching entry in their list.
    stored.setStringValue ("washFile", washes[5] + ".JPG");
    stored.setStringValue ("bloomFile", blooms[6]);
    stored.setFloatValue ("bloomStrength", 0.2f);
    f.layer->loadSettings (stored, {});

    EXPECT_EQ (washList->getSelectedIndex(), 5);
    EXPECT_EQ (bloomList->getSelectedIndex(), 6);
    // 0.2f widened to double is about 0.200000003, too far from 0.2 for this comparison, so the
    // slider must hold the value rounded to its 0.01 step.
    EXPECT_DOUBLE_EQ (findAll<KwSliderBase> (page, Watercolor::bloomRowName).front()->getValue(), 0.2);

    // Repeated because a random pick may land on the entry that is already selected, which would
    // hide a list that fails to follow.
    for (int i = 0; i < 5; ++i)
    {
        f.layer->randomize();
        const auto s = f.layer->getSettings();
        EXPECT_EQ (washList->getSelectedIndex(), washes.indexOf (s.washFile));
        EXPECT_EQ (bloomList->getSelectedIndex(), blooms.indexOf (s.bloomFile));
    }
    EXPECT_EQ (f.recorder.undoPushes, 0);   // loading and randomising push nothing themselves
}

TEST (EffectPanel, EverythingThatRefreshesIsSafeAfterReleaseEditors)
{
    PanelFixture<TwoTone> f;
    ASSERT_TRUE (packPresent());
    f.buildPage();

    // From here on the layer has no editor, and the calls below must do their work on the settings
    // while finding no panel to refresh.
    f.layer->releaseEditors();
    EXPECT_EQ (LayerEditor::of (*f.layer), nullptr);

    KwPropertySet stored;
    f.layer->saveSettings (stored, {});
    f.layer->loadSettings (stored, {});
    f.layer->randomize();
    f.layer->refreshPanel();
    f.layer->randomiseColoursFromButton();
    f.layer->controlChanged (WatercolorControls::flipWashHorizontal, {});
    const auto before = f.layer->getSettings().washFile;
    // The empty first argument names no row, so the index cannot be tied to either list and the
    // wash must stay as it was.
    f.layer->imageListItemSelected ({}, 1);   // no row: no wash pick
    EXPECT_EQ (f.layer->getSettings().washFile, before);

    // The panel can be built again and works.
    auto& rebuilt = f.buildPage();
    findOne<KwImageButton> (rebuilt, "flipWashHorizontalButton")->triggerClick();
    WidgetTest::pumpMessages();
    // The calls made without an editor do not count here, because buildPage() reset the recorder;
    // the 1 is this click alone.
    EXPECT_EQ (f.recorder.undoPushes, 1);
}

namespace
{
    /** Draws the built page over the effect column's background and writes it as PNG.
        @returns the picture
    */
    juce::Image snapshotPanel (EffectOptionPage& page, const char* fileName)
    {
        // Ten pixels are kept below the last row, so that anything drawn past the end of the
        // column shows up in the picture.
        const int height = page.getController().contentHeight + 10;
        juce::Image shot (juce::Image::ARGB, page.getWidth(), height, true);
        {
            // The inner block ends the Graphics before the image is written and read, so that its
            // drawing is complete by then.
            juce::Graphics g (shot);
            // The page may be transparent between its rows. A grey of 52 has a brightness of about
            // 0.2, well under the 0.8 that counts as light.
            g.fillAll (juce::Colour (52, 52, 52));
            g.drawImageAt (page.createComponentSnapshot ({ 0, 0, page.getWidth(), height }), 0, 0);
        }
        EXPECT_TRUE (WidgetTest::writeSnapshot (shot, fileName).existsAsFile());
        return shot;
    }

    /** Whether a snapshot pixel is lighter than the panel's greys (captions, segments, buttons). */
    bool isLight (const juce::Image& shot, int x, int y) { return shot.getPixelAt (x, y).getBrightness() > 0.8f; }

    int countLight (const juce::Image& shot, juce::Rectangle<int> area)
    {
        int light = 0;
        // Clipped to the picture, so an area that reaches past its edge counts only the pixels
        // that exist.
        area = area.getIntersection (shot.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                light += isLight (shot, x, y) ? 1 : 0;
        return light;
    }

    /** Checks the page's column in its snapshot: the rows stacked in order from the top margin,
        each after the one above by the spacing (and any space a row asks for before or after
        it), across the column's width; each row (and each half or third of a combined row) drawn
        in its own band, and nothing drawn between the rows.
    */
    void expectRowsInTheirPlaces (EffectOptionPage& page, const juce::Image& shot)
    {
        auto& column = page.getController();
        const auto& rows = column.getRows();
        ASSERT_FALSE (rows.empty());
        // Rows and their parts are converted to the page's coordinates, because the snapshot's
        // origin is the page's top left corner.
        const auto columnArea = page.getLocalArea (&column, column.getLocalBounds());
        EXPECT_GT (columnArea.getWidth(), page.getWidth() * 3 / 4);
        int expectedTop = columnArea.getY() + column.topMargin;
        std::vector<juce::Rectangle<int>> bands;

        for (size_t i = 0; i < rows.size(); ++i)
        {
            auto& row = *rows[i];
            const auto name = describeRow (row);
            SCOPED_TRACE (name);
            const auto band = page.getLocalArea (&row, row.getLocalBounds());
            // The running top gets a row's extra space before the row is checked, and its height,
            // the spacing and the space after it once it has been. With spacing 5, a 28 high bar
            // at 100 ends at 128, and the next row belongs at 133 plus any extra.
            expectedTop += column.getSpaceBefore (&row);
            EXPECT_EQ (band.getY(), expectedTop);
            EXPECT_EQ (band.getX(), columnArea.getX());
            EXPECT_EQ (band.getWidth(), columnArea.getWidth());
            EXPECT_GT (countLight (shot, band), 30) << "the row draws in its band";
            expectedTop = band.getBottom() + column.spacing + column.getSpaceAfter (&row);
            bands.push_back (band);

            // The parts of a combined row side by side, each drawing in its own part.
            if (dynamic_cast<KwLayoutControllerCombinedComponent*> (&row) != nullptr)
            {
                // Starts at -1 so the first part passes at any x from 0 up. Each later part must
                // start at or after the previous one's right edge, so the children have to be in
                // left to right order.
                int right = -1;
                for (auto* part : row.getChildren())
                {
                    const auto area = page.getLocalArea (part, part->getLocalBounds());
                    EXPECT_TRUE (band.contains (area)) << part->getName();
                    EXPECT_GE (area.getX(), right) << part->getName() << " overlaps the part before it";
                    EXPECT_GT (countLight (shot, area), 30) << part->getName();
                    right = area.getRight();
                }
            }
        }

        int strayLight = 0;
        for (int y = 0; y < shot.getHeight(); ++y)
            if (std::none_of (bands.begin(), bands.end(), [y] (const juce::Rectangle<int>& b) { return b.getY() <= y && y < b.getBottom(); }))
                for (int x = 0; x < shot.getWidth(); ++x)
                    strayLight += isLight (shot, x, y) ? 1 : 0;
        EXPECT_EQ (strayLight, 0) << "nothing is drawn between the rows";
    }
}

TEST (EffectPanel, SnapshotsOfBothPanels)
{
    ASSERT_TRUE (packPresent());
    // Filled in by the two blocks below and compared after both fixtures are gone.
    int heights[2] = {};
    {
        SCOPED_TRACE ("Watercolor");
        PanelFixture<Watercolor> f;
        auto& page = f.buildPage();
        const auto shot = snapshotPanel (page, "WatercolorPanel.png");
        heights[0] = shot.getHeight();
        expectRowsInTheirPlaces (page, shot);
    }
    {
        // The fixtures live in separate blocks because each sets the global factory and clears it
        // at its end; overlapping ones would leave the remaining layer without a factory.
        SCOPED_TRACE ("Two Tone");
        PanelFixture<TwoTone> f;
        auto& page = f.buildPage();
        const auto shot = snapshotPanel (page, "TwoTonePanel.png");
        heights[1] = shot.getHeight();
        expectRowsInTheirPlaces (page, shot);
    }
    // The chips are 35 high and the random button's row is 31, so the two extra rows come to 66
    // before any spacing, which clears the 60 asked for.
    EXPECT_GT (heights[1], heights[0] + 60) << "Two Tone's colour rows";
}
