/*
 * Drives a layered product through its real components, by button clicks, row edits and thumbnail
 * clicks, and checks the layer stack, the rows of its panel, the files written and the canvas
 * pixels. Renders run beside the tests, so a step that changes the stack is mostly followed by
 * waitForRender before results are read. Serialised settings text serves as the measure of
 * equality for layers and whole stacks. LayeredPresetTest builds on LayeredProductTest and adds
 * preset files that are saved and then clicked in the style browser. ProjectPopoverTest sets up
 * its own product, whose file dialogs are answered by the test.
 */
#include "product/TestProduct.h"

#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "assets/EmbeddedImages.h"
#include "canvas/GenericAppDocument.h"
#include "app/StyleBrowserHooks.h"
#include "app/WorkspaceFileChooser.h"
#include "document/PresetStore.h"
#include "document/ProjectFile.h"
#include "dormant/panels/layers/LayerController.h"
#include "imaging/assetpack/AssetPack.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/LayerManager.h"
#include "panels/PresetManager.h"
#include "panels/PresetThumbnailButton.h"
#include "widgets/KwAlertComponent.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwNamingDialog.h"
#include "widgets/KwPopoverComboBox.h"
#include "support/TestAssetPack.h"
#include "AppTestSupport.h"

namespace
{
    // Searches depth first and matches either the component ID or the name. The parent itself is
    // not tested, so a panel can be searched for a descendant that carries the same ID as the
    // panel. Gives nullptr when nothing matches.
    juce::Component* findById (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == id || child->getName() == id)
                return child;
            // The subtree of a child is searched before its next sibling, so a deep match in an
            // early child wins over a direct child further on.
            if (auto* found = findById (*child, id))
                return found;
        }
        return nullptr;
    }

    // Compares four bytes per pixel and goes row by row, since rows need not lie next to each
    // other in memory. A null image counts as different, even when both are null, so a missing
    // render cannot pass as a match.
    bool samePixels (const KwImageRgbaBytes* a, const KwImageRgbaBytes* b)
    {
        if (a == nullptr || b == nullptr || a->getWidth() != b->getWidth() || a->getHeight() != b->getHeight())
            return false;
        for (int y = 0; y < a->getHeight(); ++y)
            if (std::memcmp (a->getRowPointer (y), b->getRowPointer (y), (size_t) a->getWidth() * 4) != 0)
                return false;
        return true;
    }
}

/** The test product in the layered mode, built at 1024 x 768. */
class LayeredProductTest : public AppTest
{
protected:
    LayeredProductTest()
    {
        // The registry outlives a single fixture. The check keeps a second test in the same
        // process from registering the images again.
        if (getImageResourceRegistry().size() == 0)
            registerEmbeddedImages();

        // The mode is set first, so that startup and buildInterface already run with it.
        product.layered = true;
        product.startup();
        product.buildInterface();
        product.setTooltips();
    }

    // Runs before the product member is destroyed, so the preview render is stopped while the
    // layers it reads still exist.
    ~LayeredProductTest() override { product.stopPreviewRender(); }

    // Writes a 96 x 64 gradient, so the pixels differ across the picture. Call it once per test: a
    // FileOutputStream appends to a file that already exists, and the name is fixed.
    juce::File writePicture()
    {
        juce::Image image (juce::Image::ARGB, 96, 64, true);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0, 0, juce::Colours::darkblue, 96, 64, false));
        g.fillAll();
        const auto file = home.get().getChildFile ("picture.png");
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return file;
    }

    // Keeps the message loop turning until no render is running. The result is false when the
    // limit runs out first, so callers assert it instead of reading a half-finished stack.
    bool waitForRender() { return runLoopUntil ([this] { return ! product.isRendering(); }, 60000); }

    TestProduct product;
};

TEST_F (LayeredProductTest, TheEffectPanelHoldsTheLayerPanelTheSplitterAndTheControlsAt1024)
{
    ASSERT_EQ (product.getWidth(), 1024);
    auto* panel = product.getLayerPanel();
    ASSERT_NE (panel, nullptr);
    auto* effectPanel = panel->getParentComponent();
    ASSERT_EQ (effectPanel->getComponentID(), "effectControlComponent");
    // The panel starts just beyond the right edge: x is 1024 in a window 1024 wide. Vertically it
    // fills the rest of the window, 33 + 735 = 768.
    ASSERT_EQ (effectPanel->getBounds(), juce::Rectangle<int> (1024, 33, 256, 735));

    // The inner controls share their ID with the effect panel. The search starts at the children,
    // so it finds the inner one.
    auto* controls = findById (*effectPanel, "effectControlComponent");
    // The splitter bar is taken by position: it has to be the last child of the effect panel.
    auto* bar = effectPanel->getChildren().getLast();
    ASSERT_NE (controls, nullptr);
    EXPECT_EQ (panel->getComponentID(), "layerContainer");
    EXPECT_EQ (getBoundsExpression (*panel), "0, 0, parent.width, parent.height/2 - 4");
    EXPECT_EQ (getBoundsExpression (*controls), "0, parent.height/2 + 4, left + parent.width, parent.height");
    EXPECT_EQ (getBoundsExpression (*bar), "0, parent.height / 2 -4, parent.width, top + 8");
    // Before the splitter first lays them out, the expressions put them around the middle.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 256, 364));
    // Half of 735 is 367.5, so the edges fall on half pixels. The panel ends at 363.5 and gets
    // height 364, while the bar starts at 363.5 and gets y 363, which makes the two overlap by one
    // pixel. The controls start at 371.5, stored as 371, and end at 735.
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (0, 363, 256, 8));
    EXPECT_EQ (controls->getBounds(), juce::Rectangle<int> (0, 371, 256, 364));

    struct Case { const char* id; juce::Rectangle<int> bounds; };
    // The button is taller than the 30 pixel title bar and centred on it: (30 - 44) / 2 = -7. Its
    // right edge is at 206 + 44 = 250, six pixels short of the panel's edge.
    const Case inControls[] = {
        { "effectTabSegmentTitleBar", { 0, 0, 256, 30 } },
        { "randomizeEffectButton", { 206, -7, 44, 44 } },
    };
    for (const auto& c : inControls)
    {
        auto* child = findById (*controls, c.id);
        ASSERT_NE (child, nullptr) << c.id;
        EXPECT_EQ (child->getBounds(), c.bounds) << c.id;
    }

    // The three buttons touch one another: 141 + 35 = 176, 176 + 35 = 211, and the last ends at
    // 246. The scroller leaves one pixel free at the left, right and bottom, so below the 30 pixel
    // title bar its height is 364 - 31 = 333.
    const Case inPanel[] = {
        { "titleBar", { 0, 0, 256, 30 } },
        { "addLayerButton", { 141, -6, 35, 44 } },
        { "removeLayerButton", { 176, -6, 35, 44 } },
        { "duplicateLayerButton", { 211, -6, 35, 44 } },
        { "scrollerComponent", { 1, 30, 254, panel->getHeight() - 31 } },
    };
    for (const auto& c : inPanel)
    {
        auto* child = findById (*panel, c.id);
        ASSERT_NE (child, nullptr) << c.id;
        EXPECT_EQ (child->getBounds(), c.bounds) << c.id;
    }
    // The layered mode hides this button; randomizeEffectButton in the controls is checked above.
    EXPECT_FALSE (findById (product, "randomizeButton")->isVisible());

    // A resize lays the three out with the splitter and stores its proportions.
    product.setSize (1024, 700);
    EXPECT_EQ (bar->getHeight(), 8);
    EXPECT_EQ (bar->getY(), panel->getBottom());
    EXPECT_EQ (controls->getBottom(), effectPanel->getHeight());
    // After the bar's 8 pixels, the layer panel gets about a quarter of the height and the
    // controls the rest. A panel 735 high would give (735 - 8) / 4 = 181. The tolerance of 3
    // allows for rounding in the layout.
    EXPECT_NEAR (panel->getHeight(), (effectPanel->getHeight() - 8) / 4, 3);
    // JUCE's stretchable layouts write a proportion as a negative number. The default of 0.0 makes
    // the check fail when the key was not stored at all.
    EXPECT_LT (product.getSettings()->getDoubleValue (SettingsKeys::layerSplitterBarSize, 0.0), 0.0);
}

TEST_F (LayeredProductTest, APhotoWithThreeLayersShowsThreeRowsAndHidingTheTopOneShowsTheStackWithoutIt)
{
    product.setSize (1024, 768);
    ASSERT_TRUE (product.openWithLayers (writePicture(), 3));
    ASSERT_TRUE (waitForRender());

    auto& stack = *product.getLayerStack();
    auto* panel = product.getLayerPanel();
    // Layer 0 is the photo and has no row, so three effect layers give four layers and three rows.
    ASSERT_EQ (stack.getNumLayers(), 4);
    ASSERT_EQ (panel->getRows().size(), 3u);
    // Rows are kept in stack order, bottom layer first, but drawn the other way round: the last
    // row belongs to the top layer and sits at y = 0.
    EXPECT_EQ (&panel->getRows().back()->getLayer(), stack.getLayer (3));
    EXPECT_EQ (panel->getRows().back()->getY(), 0);
    EXPECT_EQ (stack.getSelectedLayer(), stack.getLayer (3));   // the last one added
    EXPECT_GE (product.undoPushes, 3);

    // A name typed into the selected row lands in the stored "layerName".
    auto* label = panel->getRows().back()->getNamePart()->getNameLabel();
    // The synchronous notification calls the label's listeners before setText returns, so the name
    // has reached the layer when its settings are saved below.
    label->setText ("Wash", juce::sendNotificationSync);
    KwPropertySet stored;
    stack.getLayer (3)->saveSettings (stored, LayerStorageOptions());
    EXPECT_EQ (stored.getValue ("layerName", {}), "Wash");

    // Hiding the top layer: the canvas shows the layer below it.
    auto* top = panel->getRows().back();
    // Hands the row its own visibility button as the changed control, which takes the place of a
    // mouse click.
    top->controlChanged (top->getVisibilityButton());
    ASSERT_TRUE (waitForRender());
    // Gives messages posted at the end of the render a chance to be handled before the canvas is
    // compared.
    runLoop (20);
    EXPECT_FALSE (stack.getLayer (3)->isVisible());
    // With layer 3 hidden, the output of layer 2 is the result of the whole stack.
    EXPECT_TRUE (samePixels (product.getCanvas()->getImage(), stack.getLayer (2)->getOutputCache()));

    // The window as the user sees it.
    product.initialiseComplete();
    // Waits for the panel to slide from x = 1024 to 768. The result is not asserted, as the
    // position matters only for the look of the snapshot. findChildWithID looks at direct
    // children, so it finds the outer panel and not the controls inside.
    runLoopUntil ([&] { return product.findChildWithID ("effectControlComponent") != nullptr
                               && product.findChildWithID ("effectControlComponent")->getX() == 1024 - 256; }, 3000);
    const auto snapshot = product.createComponentSnapshot (product.getLocalBounds());
    // The environment variable chooses a folder where the picture is kept. Without it the picture
    // goes to the test's own home folder.
    const auto folder = juce::SystemStats::getEnvironmentVariable ("MORVANE_WIDGET_SNAPSHOTS", home.get().getFullPathName());
    const auto file = juce::File (folder).getChildFile ("LayeredWorkspace.png");
    // FileOutputStream appends to an existing file, so the picture of an earlier run has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, out));
}

TEST_F (LayeredProductTest, UndoAndRedoBringBackTheWholeStack)
{
    product.setSize (1024, 768);
    ASSERT_TRUE (product.openWithLayers (writePicture(), 2));
    ASSERT_TRUE (waitForRender());
    auto& stack = *product.getLayerStack();
    auto* panel = product.getLayerPanel();

    // The full state as text, so one comparison covers the number of layers, their order and their
    // settings.
    const auto stackText = [&stack]
    {
        KwPropertySet set;
        stack.saveState (set, LayerStorageOptions());
        return set.createPlistXml()->toString();
    };

    // Each step pushes its snapshot as the workspace does it (once).
    const auto pushedOnce = [this] (const std::function<void()>& step)
    {
        // Some steps push a snapshot on their own and others do not. Comparing the counter adds
        // one only where it is missing; a second snapshot of the same state would make an undo
        // appear to do nothing.
        const int before = product.undoPushes;
        step();
        if (product.undoPushes == before)
            product.pushUndoSnapshot();
    };

    // The empty step records the starting state, which gives the second undo something to return
    // to.
    pushedOnce ([] {});
    const auto twoLayers = stackText();
    pushedOnce ([this] { product.addLayerOfType (0, 0); });
    ASSERT_EQ (stack.getNumLayers(), 4);
    const auto threeLayers = stackText();
    pushedOnce ([panel] { panel->getRows().back()->getNamePart()->getNameLabel()->setText ("Wash", juce::sendNotificationSync); });
    const auto renamed = stackText();
    ASSERT_NE (renamed, threeLayers);

    // The recorded states are two layers, three layers and renamed. The first undo goes from
    // renamed to three layers and the second to two layers, which with the photo is a count of 3.
    product.undo();
    ASSERT_TRUE (waitForRender());
    EXPECT_EQ (stackText(), threeLayers);
    product.undo();
    ASSERT_TRUE (waitForRender());
    EXPECT_EQ (stack.getNumLayers(), 3);
    EXPECT_EQ (stackText(), twoLayers);
    EXPECT_EQ (panel->getRows().size(), 2u);

    // The second redo follows without waiting, so it may have to replace the stack while the
    // render of the first is still running.
    product.redo();
    product.redo();
    ASSERT_TRUE (waitForRender());
    EXPECT_EQ (stackText(), renamed);
    EXPECT_EQ (panel->getRows().size(), 3u);
    EXPECT_EQ (stack.getSelectedLayer(), stack.getLayer (3));
}

TEST_F (LayeredProductTest, APictureOpensWithTheFirstEffectOrTheStoredStartUpLayers)
{
    product.setSize (1024, 768);
    const auto picture = writePicture();
    // Starts from a larger stack, so the next plain opening has to replace these layers and cannot
    // pass by leaving them in place.
    ASSERT_TRUE (product.openWithLayers (picture, 3));
    ASSERT_TRUE (waitForRender());
    auto& stack = *product.getLayerStack();
    ASSERT_EQ (stack.getNumLayers(), 4);

    const auto classNames = [&stack]
    {
        juce::StringArray names;
        for (int i = 0; i < stack.getNumLayers(); ++i)
            names.add (stack.getLayer (i)->getClassName());
        return names;
    };

    // Without stored defaults: the photo and the first effect type, one row.
    ASSERT_TRUE (product.openPicture (picture, false));
    ASSERT_TRUE (waitForRender());
    EXPECT_EQ (classNames(), juce::StringArray ("StaticImageLayer", "Watercolor"));
    EXPECT_EQ (product.getLayerPanel()->getRows().size(), 1u);

    // Stored defaults come back on the next picture where the product offers them.
    product.addLayerOfType (0, 1);
    // The stack is now the photo, the first effect from opening the picture and the two layers
    // added here, four in all.
    product.addLayerOfType (0, 0);
    const auto stored = classNames();
    ASSERT_EQ (stored.size(), 4);
    product.saveLayersAsDefaults = true;
    product.defineCurrentSettingsAsDefaults();
    product.stopTimer (GenericAppComponent::defaultSettingsMessageId);   // its message box needs a screen
    ASSERT_TRUE (waitForRender());
    ASSERT_TRUE (product.openPicture (picture, false));
    ASSERT_TRUE (waitForRender());
    EXPECT_EQ (classNames(), stored);
    EXPECT_EQ (product.getLayerPanel()->getRows().size(), 3u);
    // The selection has to land on an effect layer, not on the photo, which has no row to show it.
    EXPECT_NE (stack.getSelectedLayer(), stack.getLayer (0));
}

TEST_F (LayeredProductTest, ALayerRemovedWhileAPreviewRendersEndsTheRenderFirst)
{
    product.setSize (1024, 768);
    ASSERT_TRUE (product.openWithLayers (writePicture(), 3));
    ASSERT_TRUE (waitForRender());
    auto& stack = *product.getLayerStack();

    // Makes every layer need rendering again, so the worker has enough to do to be still busy when
    // the layer is removed.
    stack.markAllDirty();
    product.renderNow();
    ASSERT_TRUE (product.isRendering());
    product.getLayerPanel()->removeLayer (stack.getLayer (2));   // the worker was reading it
    EXPECT_EQ (stack.getNumLayers(), 3);

    // The render the removal asks for paints the smaller stack.
    ASSERT_TRUE (waitForRender());
    runLoop (20);
    // Removing one of four layers moves the former layer 3 down to index 2, so index 2 is now the
    // top and its output is the finished picture.
    EXPECT_TRUE (samePixels (product.getCanvas()->getImage(), stack.getLayer (2)->getOutputCache()));
}

//==============================================================================
// Layer presets, whole-stack presets and styles in the layered mode.

namespace
{
    /** The settings of layer as plist text (what its panel edits). */
    juce::String settingsText (Layer& layer)
    {
        KwPropertySet set;
        layer.saveSettings (set, LayerStorageOptions());
        return set.createPlistXml()->toString();
    }

    // Looks at direct children and at names only, unlike findById. That suits dialogs and alerts,
    // which are added straight to the product.
    juce::Component* findNamed (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
            if (child->getName() == name)
                return child;
        return nullptr;
    }
}

/** The layered product with its preset browser: presets are chosen by clicking their thumbnails. */
class LayeredPresetTest : public LayeredProductTest
{
protected:
    LayeredPresetTest() { product.setSize (1024, 768); }

    // The folder that the presets are saved to and that the style browser is expected to list:
    // ".pre" for a style or whole stack, ".prel" for a layer preset.
    juce::File presetsRoot() const { return appFolder().getChildFile ("EffectPresets"); }

    /** Types name into the naming dialog called dialogName and presses its "Ok"; waits for the
        dialog to go. */
    void answerNamingDialog (const juce::String& dialogName, const juce::String& name)
    {
        // The result can be ignored here because the null check on the dialog reports a timeout
        // together with the dialog's name.
        runLoopUntil ([&] { return findNamed (product, dialogName) != nullptr; }, 2000);
        auto* dialog = dynamic_cast<KwNamingDialog*> (findNamed (product, dialogName));
        ASSERT_NE (dialog, nullptr) << dialogName;
        // The safe pointer turns null when the dialog is deleted, which is how the last wait
        // notices that it has closed.
        juce::Component::SafePointer<juce::Component> safe (dialog);
        ASSERT_TRUE (runLoopUntil ([dialog] { return ! dialog->getAnimator().isAnimating (dialog); }, 5000));   // slid in
        dialog->getNameEditor()->setText (name, false);
        // triggerClick only posts a message, so the click takes effect while the loop runs in the
        // wait below.
        dialog->getOkButton()->triggerClick();
        ASSERT_TRUE (runLoopUntil ([&safe] { return safe == nullptr; }, 5000));
    }

    /** Clicks the style browser's thumbnail named name, then waits for the deferred apply and
        its render. */
    void clickThumbnail (const juce::String& name)
    {
        // Reads the preset folder again, so that files saved a moment ago have a thumbnail.
        // Earlier thumbnail pointers should not be kept across this call.
        product.rebuildStyleBrowser();
        PresetImageListButton* thumbnail = nullptr;

        for (auto* b : product.getStyleBrowser()->getImageList()->getThumbnails())
            if (b->nameLabel->getText() == name)
                thumbnail = b;

        ASSERT_NE (thumbnail, nullptr) << name;
        ASSERT_TRUE (waitForRender()) << "a click during a render is dropped";

        // The strip hears the click (as the button's listener), the controller defers the apply.
        product.getStyleBrowser()->getImageList()->buttonClicked (thumbnail);
        // The click itself only records the preset and starts a timer. The stack is still
        // unchanged at this point.
        EXPECT_EQ (StyleBrowserHooks::getPendingPreset(), juce::File (thumbnail->presetPath));
        ASSERT_TRUE (product.isTimerRunning (GenericAppComponent::applyPresetId));
        // The timer callback runs on the message thread. Once the loop sees the timer stopped, the
        // callback has finished and any render it asked for has been started, so waiting for the
        // render comes second.
        ASSERT_TRUE (runLoopUntil ([this] { return ! product.isTimerRunning (GenericAppComponent::applyPresetId); }, 5000));
        ASSERT_TRUE (waitForRender());
    }

    // Lists the classes from the bottom up, with the photo at index 0.
    juce::StringArray classNames()
    {
        juce::StringArray names;
        for (int i = 0; i < product.getLayerStack()->getNumLayers(); ++i)
            names.add (product.getLayerStack()->getLayer (i)->getClassName());
        return names;
    }
};

TEST_F (LayeredPresetTest, TwoLayersSavedAsALayerPresetAreAppendedAfreshAndElevenLayersAreRefused)
{
    const auto picture = writePicture();
    ASSERT_TRUE (product.openWithLayers (picture, 3));
    ASSERT_TRUE (waitForRender());
    auto& stack = *product.getLayerStack();
    auto* panel = product.getLayerPanel();

    // Layers 2 and 3 selected, saved through the panel's pop-over.
    panel->selectLayer (stack.getLayer (2), false);
    // The flag adds to the selection; with false, as in the call before, the layer replaces it.
    // The check for two selected layers relies on this.
    panel->selectLayer (stack.getLayer (3), true);
    ASSERT_EQ (stack.getSelectedLayers().size(), 2u);
    // Settings and class names are copied as text because opening another picture below replaces
    // these layers.
    const auto second = settingsText (*stack.getLayer (2)), third = settingsText (*stack.getLayer (3));
    const juce::StringArray savedTypes (stack.getLayer (2)->getClassName(), stack.getLayer (3)->getClassName());

    auto* duplicate = dynamic_cast<juce::Button*> (findById (*panel, "duplicateLayerButton"));
    ASSERT_NE (duplicate, nullptr);
    // The duplicate button opens the pop-over through a posted click, so it exists only after the
    // loop has run.
    duplicate->triggerClick();
    ASSERT_TRUE (runLoopUntil ([panel] { return panel->getPopover() != nullptr; }, 2000));
    panel->getPopover()->getRowButton (2)->triggerClick();   // "Save Layer Preset"
    answerNamingDialog ("PresetLayersSaveDialog", "Pair");

    const auto pair = presetsRoot().getChildFile ("Pair.prel");
    ASSERT_TRUE (pair.existsAsFile());
    juce::MemoryBlock bytes;
    pair.loadFileAsData (bytes);
    // The file has to start with this four-character mark. The next check makes sure that the same
    // name was not also written as a ".pre" file.
    EXPECT_EQ (bytes.toString().substring (0, 4), "VER3");
    EXPECT_FALSE (presetsRoot().getChildFile ("Pair.pre").exists());

    // A fresh stack: the photo and one Morvane layer, selected.
    ASSERT_TRUE (product.openPicture (picture, false));
    ASSERT_TRUE (waitForRender());
    ASSERT_EQ (classNames(), juce::StringArray ("StaticImageLayer", "Watercolor"));
    // The pointer is kept to show later that the preset leaves the same layer object in place, and
    // not just an equal copy.
    auto* first = stack.getLayer (1);
    const auto firstBefore = settingsText (*first);
    const int pushes = product.undoPushes;

    // The thumbnail wears the layer-preset mark; a click appends the two layers as saved.
    product.rebuildStyleBrowser();
    auto* strip = product.getStyleBrowser()->getImageList();
    ASSERT_EQ (strip->getLayerMarks().size(), 1);
    // The name of a layer mark holds the index of its thumbnail as text: a mark named "0" belongs
    // to the first thumbnail.
    EXPECT_EQ (strip->getThumbnails()[(size_t) strip->getLayerMarks()[0]->getName().getIntValue()]->nameLabel->getText(), "Pair");
    clickThumbnail ("Pair");

    ASSERT_EQ (classNames(), juce::StringArray ("StaticImageLayer", "Watercolor", savedTypes[0], savedTypes[1]));
    EXPECT_EQ (stack.getLayer (1), first);
    EXPECT_EQ (settingsText (*first), firstBefore) << "the layer that was selected is left as it was";
    EXPECT_EQ (settingsText (*stack.getLayer (2)), second);
    EXPECT_EQ (settingsText (*stack.getLayer (3)), third);
    EXPECT_EQ (panel->getRows().size(), 3u);
    EXPECT_EQ (stack.getSelectedLayer(), stack.getLayer (3));
    // Both layers arrive under one undo step, so a single undo takes the whole preset away.
    EXPECT_EQ (product.undoPushes, pushes + 1);

    // Nine layers and two more would be eleven: refused with "Too Many Layers", nothing added.
    ASSERT_TRUE (product.openWithLayers (picture, 9));
    ASSERT_TRUE (waitForRender());
    const int before = product.undoPushes;
    clickThumbnail ("Pair");
    // The count includes the photo: 1 + 9 = 10. A preset that was cut off to fit would also show
    // up here.
    EXPECT_EQ (stack.getNumLayers(), 10);
    EXPECT_EQ (product.undoPushes, before);
    auto* alert = dynamic_cast<KwAlertComponent*> (findNamed (product, "ExceededLayers"));
    ASSERT_NE (alert, nullptr);
    // The argument false accepts the alert as modal even if another modal component lies in front
    // of it.
    EXPECT_TRUE (alert->isCurrentlyModal (false));
    ASSERT_TRUE (runLoopUntil ([alert] { return ! alert->getAnimator().isAnimating (alert); }, 5000));   // slid in
    const auto folder = juce::SystemStats::getEnvironmentVariable ("MORVANE_WIDGET_SNAPSHOTS", home.get().getFullPathName());
    const auto file = juce::File (folder).getChildFile ("TooManyLayers.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (product.createComponentSnapshot (product.getLocalBounds()), out));
    // The modal state ends before the alert is deleted, so the product does not keep a modal
    // component that is gone. The test deletes the alert itself.
    product.endModal (alert);
    delete alert;
}

TEST_F (LayeredPresetTest, AStyleClickedWithTheThirdLayerSelectedChangesTheThirdLayerOnly)
{
    ASSERT_TRUE (product.openWithLayers (writePicture(), 3));
    ASSERT_TRUE (waitForRender());
    auto& stack = *product.getLayerStack();

    // A style of the third layer's effect type (no stored stack) among the presets.
    auto style = stack.getLayer (3)->createInstance();
    // Random values make the style differ from the layer it was created from. The inequality check
    // further down confirms this, as equal settings would let the test pass without any preset
    // being applied.
    style->randomize();
    style->setName ("Bold");
    KwPropertySet styleSettings;
    style->saveSettings (styleSettings, LayerStorageOptions());
    ASSERT_TRUE (PresetStore::save (presetsRoot(), "Bold", styleSettings, nullptr).wasOk());

    // Selecting layer 1 first forces a real change of selection. Layer 3 was added last, so it may
    // have been selected already.
    product.getLayerPanel()->selectLayer (stack.getLayer (1), false);
    product.getLayerPanel()->selectLayer (stack.getLayer (3), false);
    ASSERT_EQ (stack.getSelectedLayer(), stack.getLayer (3));
    const auto first = settingsText (*stack.getLayer (1)), second = settingsText (*stack.getLayer (2));
    ASSERT_NE (settingsText (*stack.getLayer (3)), settingsText (*style));

    clickThumbnail ("Bold");
    EXPECT_EQ (settingsText (*stack.getLayer (3)), settingsText (*style));
    EXPECT_EQ (settingsText (*stack.getLayer (1)), first);
    EXPECT_EQ (settingsText (*stack.getLayer (2)), second);
    EXPECT_EQ (stack.getNumLayers(), 4);
}

// A layer preset, and a stack saved as a preset, of more pairs than any preset holds are refused
// with the file alert; the stack stays as it was.
TEST_F (LayeredPresetTest, PresetsOfMorePairsThanAnyPresetHoldsAreRefusedWithTheirAlert)
{
    ASSERT_TRUE (product.openWithLayers (writePicture(), 2));
    ASSERT_TRUE (waitForRender());
    const auto before = classNames();
    const auto firstBefore = settingsText (*product.getLayerStack()->getLayer (1));
    const int pushes = product.undoPushes;

    // Apart from its size the preset is valid: one layer of a known class. With these two pairs
    // and maxSettingsPairs of padding it is two pairs over the limit, so the size alone causes the
    // refusal.
    KwPropertySet tooMany;
    tooMany.setIntValue ("LayerCount", 1);
    tooMany.setValue ("ClassName1", "Watercolor");

    for (int i = 0; i < ProjectFile::maxSettingsPairs; ++i)
        tooMany.setValue ("padding" + juce::String (i), i);

    // Saving succeeds in both forms; the limit applies when the preset is loaded. The two files
    // cover the layer preset and the whole-stack preset.
    ASSERT_TRUE (PresetStore::saveLayerPreset (presetsRoot(), "Many Layers", tooMany, nullptr).wasOk());
    ASSERT_TRUE (PresetStore::save (presetsRoot(), "Many Stacks", tooMany, nullptr).wasOk());

    for (const char* name : { "Many Layers", "Many Stacks" })
    {
        clickThumbnail (name);
        EXPECT_EQ (classNames(), before) << name;
        EXPECT_EQ (settingsText (*product.getLayerStack()->getLayer (1)), firstBefore) << name;
        EXPECT_EQ (product.undoPushes, pushes) << name;

        auto* alert = dynamic_cast<KwAlertComponent*> (findNamed (product, "fileErrorAlert"));
        ASSERT_NE (alert, nullptr) << name;
        // The alert is removed within each round, so the next preset has to raise its own and the
        // search by name cannot find the old one.
        product.endModal (alert);
        delete alert;
    }
}

TEST_F (LayeredPresetTest, AStackSavedAsAPresetComesBackWholeOverAnotherStack)
{
    const auto picture = writePicture();
    ASSERT_TRUE (product.openWithLayers (picture, 3));
    ASSERT_TRUE (waitForRender());
    auto& stack = *product.getLayerStack();
    KwPropertySet saved;
    stack.saveState (saved, LayerStorageOptions());

    product.showSavePresetDialog();
    answerNamingDialog ("PresetSaveDialog", "Whole");
    ASSERT_TRUE (presetsRoot().getChildFile ("Whole.pre").existsAsFile());

    ASSERT_TRUE (product.openPicture (picture, false));
    ASSERT_TRUE (waitForRender());
    // The stack is down to the photo and one layer, so the three layers seen at the end can only
    // come from the preset.
    ASSERT_EQ (stack.getNumLayers(), 2);

    clickThumbnail ("Whole");
    KwPropertySet restored;
    stack.saveState (restored, LayerStorageOptions());
    EXPECT_EQ (restored.createPlistXml()->toString(), saved.createPlistXml()->toString());
    EXPECT_EQ (product.getLayerPanel()->getRows().size(), 3u);
}

TEST_F (LayeredPresetTest, TheRandomiserRestoresAStackDrawnFromThePacksPresetFolders)
{
    const auto picture = writePicture();
    ASSERT_TRUE (product.openWithLayers (picture, 2));
    ASSERT_TRUE (waitForRender());
    auto& stack = *product.getLayerStack();
    // Two states of the same picture, with three and four layers including the photo, so the layer
    // count is enough to tell them apart.
    KwPropertySet two, three;
    stack.saveState (two, LayerStorageOptions());
    product.addLayerOfType (0, 1);
    ASSERT_TRUE (waitForRender());
    stack.saveState (three, LayerStorageOptions());

    // A pack whose group "Stack_Presets" holds the two stacks (and a file that is no preset).
    TestAssetPack::PackBytes pack;
    pack.groups.push_back ({ "Stack_Presets", {}, {}, false, -1 });
    auto& entries = pack.groups.back().entries;
    entries.push_back ({ "Stack_Presets\\Two.pre", juce::MemoryBlock() });
    // The entry gets the plain UTF-8 text without a closing zero, as getNumBytesAsUTF8 does not
    // count one. The raw pointer belongs to a temporary string that lives until the end of this
    // statement.
    entries.back().bytes.append (two.createPlistXml()->toString().toRawUTF8(), two.createPlistXml()->toString().getNumBytesAsUTF8());
    // The content is the ten letters of a key found in real presets, under a name that does not
    // end in ".pre". If it were drawn, the resulting stack would match neither text.
    entries.push_back ({ "Stack_Presets\\Read me.txt", juce::MemoryBlock ("LayerCount", 10) });
    entries.push_back ({ "Stack_Presets\\Three.pre", juce::MemoryBlock() });
    entries.back().bytes.append (three.createPlistXml()->toString().toRawUTF8(), three.createPlistXml()->toString().getNumBytesAsUTF8());
    const auto packFile = home.get().getChildFile ("Presets.bin");
    const auto bytes = pack.build();
    ASSERT_TRUE (packFile.replaceWithData (bytes.getData(), bytes.getSize()));
    setAssetPackFile (packFile);

    // Without folders nothing happens; with them the stack becomes one of the two.
    ASSERT_TRUE (product.openPicture (picture, false));
    ASSERT_TRUE (waitForRender());
    const int pushes = product.undoPushes;
    // extraPresetFolders is still empty, so the pack is in place but no folder is named to draw
    // from.
    product.randomizeEffect();
    EXPECT_EQ (stack.getNumLayers(), 2);
    EXPECT_EQ (product.undoPushes, pushes);

    // The draws come from the shared generator, which the style thumbnails' timer may also draw
    // from while a render is awaited: each draw is one of the two, and drawing goes on until both
    // came (40 draws all alike would happen once in 2^39 runs).
    product.extraPresetFolders = { "Stack_Presets" };
    juce::Random::getSystemRandom().setSeed (50);
    juce::StringArray seen;
    int draws = 0;

    // The seen list holds layer counts as text and grows only for a new one. Draws of 4, 4 and 3
    // layers end the loop with draws = 3 and two entries.
    for (; draws < 40 && seen.size() < 2; ++draws)
    {
        product.randomizeEffect();
        ASSERT_TRUE (waitForRender());
        KwPropertySet now;
        stack.saveState (now, LayerStorageOptions());
        const auto text = now.createPlistXml()->toString();
        ASSERT_TRUE (text == two.createPlistXml()->toString() || text == three.createPlistXml()->toString()) << text;
        seen.addIfNotAlreadyThere (juce::String (stack.getNumLayers()));
        EXPECT_EQ ((int) product.getLayerPanel()->getRows().size(), stack.getNumLayers() - 1);
    }

    // Each draw pushes one undo step, including a draw that picks the stack already shown.
    EXPECT_EQ (product.undoPushes, pushes + draws);
    EXPECT_EQ (seen.size(), 2) << "both presets are drawn";
    // The pack file is a setting shared beyond this fixture, so it is cleared for the tests that
    // follow.
    setAssetPackFile ({});
}

//==============================================================================
/** The test product with projects switched on: the photo buttons offer image or project in a
    pop-over, and the file dialogs are answered here. */
class ProjectPopoverTest : public AppTest
{
protected:
    struct Product : TestProduct
    {
        // Switches on the pop-over with its two rows, which the choose method counts.
        bool acceptsDroppedProjects() override { return true; }
        // Answers the question about unsaved changes at once, so opening another picture does not
        // stop at a dialog.
        SaveChangesAnswer askToSaveChanges() override { return SaveChangesAnswer::no; }

        juce::File chooseFile (const FileChooserRequest& request) override
        {
            // Records the title and file pattern of each request in order, so a test can check
            // which dialog was asked for and how often.
            asked.add (request.title + " " + request.pattern);
            return answer;
        }

        juce::StringArray asked;
        // Returned for each request until it is changed, so a test sets it before it calls choose.
        juce::File answer;
    };

    ProjectPopoverTest()
    {
        if (getImageResourceRegistry().size() == 0)
            registerEmbeddedImages();

        product.startup();
        product.buildInterface();
        product.setSize (1024, 768);
    }

    ~ProjectPopoverTest() override { product.stopPreviewRender(); }

    // The size is what tells these one-colour pictures apart. Give each call in a test its own
    // name, as writing to an existing file would append to it.
    juce::File writePicture (const juce::String& name, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), juce::Colours::olive);
        const auto file = home.get().getChildFile (name);
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return file;
    }

    bool waitForRender() { return runLoopUntil ([this] { return ! product.isRendering(); }, 60000); }

    /** Clicks the toolbar button name and then row index of the pop-over it opens. */
    void choose (const juce::String& button, int index)
    {
        auto* toolbarButton = dynamic_cast<juce::Button*> (product.findControl (button));
        ASSERT_NE (toolbarButton, nullptr);
        // The click is posted, not carried out at once, so the pop-over appears only once the loop
        // runs.
        toolbarButton->triggerClick();
        ASSERT_TRUE (runLoopUntil ([this] { return product.getProjectPopover() != nullptr; }, 2000));
        // Row 0 is for an image and row 1 for a project.
        ASSERT_EQ (product.getProjectPopover()->getNumItems(), 2);
        product.getProjectPopover()->getRowButton (index)->triggerClick();
        // Waits until the pop-over has gone, so a second call cannot mistake the old one for its
        // own.
        ASSERT_TRUE (runLoopUntil ([this] { return product.getProjectPopover() == nullptr; }, 2000));
    }

    Product product;
};

TEST_F (ProjectPopoverTest, OpenProjectInThePopOverOpensTheChosenProject)
{
    // A project of a 120 x 80 picture, then another picture open in the workspace.
    ASSERT_TRUE (product.openPicture (writePicture ("wide.png", 120, 80), false));
    ASSERT_TRUE (waitForRender());
    const auto project = home.get().getChildFile ("trip.mvd");
    ASSERT_TRUE (product.saveProjectFile (project));
    // A 50 x 90 picture takes the place of the 120 x 80 one, so finding 120 x 80 again shows that
    // the project was really loaded.
    ASSERT_TRUE (product.openPicture (writePicture ("tall.png", 50, 90), false));
    ASSERT_TRUE (waitForRender());

    product.answer = project;
    choose ("getPhotoButton", 1);
    ASSERT_TRUE (waitForRender());

    // Comparing the whole list also shows that exactly one dialog was asked for.
    EXPECT_EQ (product.asked, juce::StringArray ("Image Selection *mvd;"));
    // After a project is opened the stored path is that of the project file, not of the picture
    // inside it.
    EXPECT_EQ (product.getSettings()->getValue (SettingsKeys::imagePath), project.getFullPathName());
    ASSERT_NE (product.getFullSizePicture(), nullptr);
    EXPECT_EQ (product.getFullSizePicture()->getWidth(), 120);
    EXPECT_EQ (product.getFullSizePicture()->getHeight(), 80);

    // "Open Image" asks for a picture instead, and opens it.
    product.answer = home.get().getChildFile ("tall.png");
    choose ("getPhotoButton", 0);
    ASSERT_TRUE (waitForRender());
    // Index 1 is the second request of this test. Only the start of the pattern is compared, which
    // leaves the rest of the picture formats open.
    EXPECT_TRUE (product.asked[1].startsWith ("Image Selection *.jpg")) << product.asked[1];
    EXPECT_EQ (product.getFullSizePicture()->getWidth(), 50);

    // The save pop-over (the stand-alone save button opens the share menu instead) defers its
    // choice: the picture (1100) or the project (1101).
    KwPopoverComboBox save ("saveProjectImageComboBox", 100, 150, true);
    // The combo box is not shown; the handler is called directly with a box of the expected name
    // and a row index.
    product.popoverItemChosen (&save, 1);
    EXPECT_TRUE (product.isTimerRunning (GenericAppComponent::saveProjectFromMenuId));
    EXPECT_FALSE (product.isTimerRunning (GenericAppComponent::saveImageId));
    // Stopped before it fires, so no save begins, and the next choice starts with both timers
    // idle.
    product.stopTimer (GenericAppComponent::saveProjectFromMenuId);
    product.popoverItemChosen (&save, 0);
    EXPECT_TRUE (product.isTimerRunning (GenericAppComponent::saveImageId));
    product.stopTimer (GenericAppComponent::saveImageId);
}
