#include "product/TestProduct.h"

#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "assets/EmbeddedImages.h"
#include "canvas/GenericAppDocument.h"
#include "dormant/panels/layers/LayerController.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/LayerManager.h"
#include "widgets/KwBoundsExpression.h"
#include "AppTestSupport.h"

namespace
{
    juce::Component* findById (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == id || child->getName() == id)
                return child;
            if (auto* found = findById (*child, id))
                return found;
        }
        return nullptr;
    }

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
        if (getImageResourceRegistry().size() == 0)
            registerEmbeddedImages();

        product.layered = true;
        product.startup();
        product.buildInterface();
        product.setTooltips();
    }

    ~LayeredProductTest() override { product.stopPreviewRender(); }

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
    ASSERT_EQ (effectPanel->getBounds(), juce::Rectangle<int> (1024, 33, 256, 735));

    auto* controls = findById (*effectPanel, "effectControlComponent");
    auto* bar = effectPanel->getChildren().getLast();
    ASSERT_NE (controls, nullptr);
    EXPECT_EQ (panel->getComponentID(), "layerContainer");
    EXPECT_EQ (getBoundsExpression (*panel), "0, 0, parent.width, parent.height/2 - 4");
    EXPECT_EQ (getBoundsExpression (*controls), "0, parent.height/2 + 4, left + parent.width, parent.height");
    EXPECT_EQ (getBoundsExpression (*bar), "0, parent.height / 2 -4, parent.width, top + 8");
    // Before the splitter first lays them out, the expressions put them around the middle.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 256, 364));
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (0, 363, 256, 8));
    EXPECT_EQ (controls->getBounds(), juce::Rectangle<int> (0, 371, 256, 364));

    struct Case { const char* id; juce::Rectangle<int> bounds; };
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
    EXPECT_FALSE (findById (product, "randomizeButton")->isVisible());

    // A resize lays the three out with the splitter and stores its proportions.
    product.setSize (1024, 700);
    EXPECT_EQ (bar->getHeight(), 8);
    EXPECT_EQ (bar->getY(), panel->getBottom());
    EXPECT_EQ (controls->getBottom(), effectPanel->getHeight());
    EXPECT_NEAR (panel->getHeight(), (effectPanel->getHeight() - 8) / 4, 3);
    EXPECT_LT (product.getSettings()->getDoubleValue (SettingsKeys::layerSplitterBarSize, 0.0), 0.0);
}

TEST_F (LayeredProductTest, APhotoWithThreeLayersShowsThreeRowsAndHidingTheTopOneShowsTheStackWithoutIt)
{
    product.setSize (1024, 768);
    ASSERT_TRUE (product.openWithLayers (writePicture(), 3));
    ASSERT_TRUE (waitForRender());

    auto& stack = *product.getLayerStack();
    auto* panel = product.getLayerPanel();
    ASSERT_EQ (stack.getNumLayers(), 4);
    ASSERT_EQ (panel->getRows().size(), 3u);
    EXPECT_EQ (&panel->getRows().back()->getLayer(), stack.getLayer (3));
    EXPECT_EQ (panel->getRows().back()->getY(), 0);
    EXPECT_EQ (stack.getSelectedLayer(), stack.getLayer (3));   // the last one added
    EXPECT_GE (product.undoPushes, 3);

    // A name typed into the selected row lands in the stored "layerName".
    auto* label = panel->getRows().back()->getNamePart()->getNameLabel();
    label->setText ("Wash", juce::sendNotificationSync);
    KwPropertySet stored;
    stack.getLayer (3)->saveSettings (stored, LayerStorageOptions());
    EXPECT_EQ (stored.getValue ("layerName", {}), "Wash");

    // Hiding the top layer: the canvas shows the layer below it.
    auto* top = panel->getRows().back();
    top->controlChanged (top->getVisibilityButton());
    ASSERT_TRUE (waitForRender());
    runLoop (20);
    EXPECT_FALSE (stack.getLayer (3)->isVisible());
    EXPECT_TRUE (samePixels (product.getCanvas()->getImage(), stack.getLayer (2)->getOutputCache()));

    // The window as the user sees it.
    product.initialiseComplete();
    runLoopUntil ([&] { return product.findChildWithID ("effectControlComponent") != nullptr
                               && product.findChildWithID ("effectControlComponent")->getX() == 1024 - 256; }, 3000);
    const auto snapshot = product.createComponentSnapshot (product.getLocalBounds());
    const auto folder = juce::SystemStats::getEnvironmentVariable ("MORVANE_WIDGET_SNAPSHOTS", home.get().getFullPathName());
    const auto file = juce::File (folder).getChildFile ("LayeredWorkspace.png");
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

    const auto stackText = [&stack]
    {
        KwPropertySet set;
        stack.saveState (set, LayerStorageOptions());
        return set.createPlistXml()->toString();
    };

    // Each step pushes its snapshot as the workspace does it (once).
    const auto pushedOnce = [this] (const std::function<void()>& step)
    {
        const int before = product.undoPushes;
        step();
        if (product.undoPushes == before)
            product.pushUndoSnapshot();
    };

    pushedOnce ([] {});
    const auto twoLayers = stackText();
    pushedOnce ([this] { product.addLayerOfType (0, 0); });
    ASSERT_EQ (stack.getNumLayers(), 4);
    const auto threeLayers = stackText();
    pushedOnce ([panel] { panel->getRows().back()->getNamePart()->getNameLabel()->setText ("Wash", juce::sendNotificationSync); });
    const auto renamed = stackText();
    ASSERT_NE (renamed, threeLayers);

    product.undo();
    ASSERT_TRUE (waitForRender());
    EXPECT_EQ (stackText(), threeLayers);
    product.undo();
    ASSERT_TRUE (waitForRender());
    EXPECT_EQ (stack.getNumLayers(), 3);
    EXPECT_EQ (stackText(), twoLayers);
    EXPECT_EQ (panel->getRows().size(), 2u);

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
    EXPECT_NE (stack.getSelectedLayer(), stack.getLayer (0));
}

TEST_F (LayeredProductTest, ALayerRemovedWhileAPreviewRendersEndsTheRenderFirst)
{
    product.setSize (1024, 768);
    ASSERT_TRUE (product.openWithLayers (writePicture(), 3));
    ASSERT_TRUE (waitForRender());
    auto& stack = *product.getLayerStack();

    stack.markAllDirty();
    product.renderNow();
    ASSERT_TRUE (product.isRendering());
    product.getLayerPanel()->removeLayer (stack.getLayer (2));   // the worker was reading it
    EXPECT_EQ (stack.getNumLayers(), 3);

    // The render the removal asks for paints the smaller stack.
    ASSERT_TRUE (waitForRender());
    runLoop (20);
    EXPECT_TRUE (samePixels (product.getCanvas()->getImage(), stack.getLayer (2)->getOutputCache()));
}
