#include "product/AddonMaskLayer.h"
#include "product/TestProduct.h"

#include "assets/EmbeddedImages.h"
#include "canvas/GenericAppDocument.h"
#include "dormant/panels/layers/LayerController.h"
#include "dormant/tools/KwBrushLineTool.h"
#include "dormant/tools/addons/EllipseToolPanel.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/LayerManager.h"
#include "AppTestSupport.h"

/** The test product with its add-on layer types, on a 200 x 150 teal photo. The add-on layer is
    chosen as a user chooses an effect type (the style browser's tile), so the controller attaches
    its add-ons and shows its tool bar, whose buttons are the add-on's tools.
*/
class AddonLayerTest : public AppTest
{
protected:
    static constexpr int brushType = 2, ellipseType = 3, handTintType = 4;

    AddonLayerTest()
    {
        if (getImageResourceRegistry().size() == 0)
            registerEmbeddedImages();

        BrushPointListAddon::setSharedBrushSize (20.0f);
        HandTintBrushPointListAddon::resetSharedValues();
        HandTintBrushPointListAddon::setSharedBrushSize (20.0f);
        product.addonLayerTypes = true;
        product.startup();
        product.buildInterface();

        juce::Image image (juce::Image::ARGB, 200, 150, true);
        image.clear (image.getBounds(), teal);
        const auto file = home.get().getChildFile ("photo.png");
        {
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }

        opened = product.openPicture (file, false) && waitForRender();
        canvas = product.getCanvas();
    }

    ~AddonLayerTest() override
    {
        product.activateTool (nullptr);
        product.stopPreviewRender();
        BrushPointListAddon::setSharedBrushSize (120.0f);
        HandTintBrushPointListAddon::resetSharedValues();
    }

    /** Chooses effect type index as the style browser's tile does, and waits for its render.
        @returns the add-on layer now in the stack, or null
    */
    AddonMaskLayer* chooseType (int index)
    {
        product.effectTypeChosen (index);
        waitForRender();
        return dynamic_cast<AddonMaskLayer*> (product.getLayerStack()->getEffectLayer());
    }

    bool waitForRender()
    {
        runLoop (20);
        return runLoopUntil ([this] { return ! product.isRendering(); }, 60000);
    }

    /** A press at the first picture point, drags through the others, a release at the last,
        all through the canvas's own pointer handling.
    */
    void stroke (std::initializer_list<juce::Point<float>> points)
    {
        auto it = points.begin();
        auto e = PointerRecord::at (canvas->imageToView (*it));
        canvas->handlePointerDown (e);

        for (++it; it != points.end(); ++it)
        {
            e = e.movedTo (canvas->imageToView (*it));
            canvas->handlePointerDrag (e);
        }

        canvas->handlePointerUp (e);
    }

    /** The tool bar's button that is tool (a tool is its own button), or null. */
    static juce::Button* barButton (AddonMaskLayer& layer, const KwTool* tool)
    {
        auto* bar = layer.getToolBar();

        for (auto* child : bar != nullptr ? bar->getChildren() : juce::Array<juce::Component*>())
            if (child == tool)
                return dynamic_cast<juce::Button*> (child);

        return nullptr;
    }

    juce::Colour shown (int x, int y) const
    {
        const auto argb = canvas->getImage()->getPixel (x, y);   // alpha, red, green, blue from the low byte
        return juce::Colour ((std::uint8_t) (argb >> 8), (std::uint8_t) (argb >> 16), (std::uint8_t) (argb >> 24));
    }

    static bool isWhite (juce::Colour c) { return c.getRed() > 245 && c.getGreen() > 245 && c.getBlue() > 245; }
    static bool isTeal (juce::Colour c) { return std::abs (c.getRed() - 0) < 3 && std::abs (c.getGreen() - 128) < 3 && std::abs (c.getBlue() - 128) < 3; }

    const juce::Colour teal { juce::Colours::teal };
    TestProduct product;
    bool opened = false;
    GenericAppDocument* canvas = nullptr;
};

TEST_F (AddonLayerTest, TheChosenLayersToolBarStandsInTheSubToolAreaUntilAnotherTypeIsChosen)
{
    ASSERT_TRUE (opened);
    product.setSize (1024, 768);
    auto* area = product.findControl ("subToolInsideControlComponent");
    auto* subBar = product.findChildWithID ("subToolBarComp");
    ASSERT_NE (area, nullptr);
    ASSERT_NE (subBar, nullptr);
    EXPECT_FALSE (subBar->isVisible()) << "the effects of the product have no tool bar";

    auto* layer = chooseType (brushType);
    ASSERT_NE (layer, nullptr);
    auto* bar = layer->getToolBar();
    ASSERT_NE (bar, nullptr) << "the controller attached the add-on";
    ASSERT_EQ (bar->getParentComponent(), area);
    EXPECT_TRUE (area->isVisible());
    EXPECT_TRUE (subBar->isVisible());
    EXPECT_EQ (subBar->getY(), 33) << "directly under the top bar";
    EXPECT_EQ (bar->getNumChildComponents(), 2) << "brush on and brush off";
    EXPECT_EQ (bar->getWidth(), 2 * AddonToolBar::toolWidth);
    EXPECT_EQ (bar->getX(), area->getWidth() / 2 - bar->getWidth() / 2) << "centred";
    EXPECT_NE (barButton (*layer, layer->getBrush()->getBrushOnTool()), nullptr);
    EXPECT_EQ (canvas->getY(), subBar->getBottom()) << "the canvas starts under the sub-tool bar";

    const auto snapshot = product.createComponentSnapshot ({ 0, 0, 1024, 120 });
    const auto folder = juce::SystemStats::getEnvironmentVariable ("MORVANE_WIDGET_SNAPSHOTS", home.get().getFullPathName());
    const auto file = juce::File (folder).getChildFile ("AddonToolBar.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, out));

    // Another type: the add-on layer's editors go with it, and so does its bar.
    ASSERT_EQ (chooseType (0), nullptr);
    EXPECT_EQ (area->getNumChildComponents(), 0);
    EXPECT_FALSE (subBar->isVisible());
    EXPECT_EQ (canvas->getY(), 33);
}

TEST_F (AddonLayerTest, BrushStrokeOnTheCanvasPaintsTheRenderedPicture)
{
    ASSERT_TRUE (opened);
    auto* layer = chooseType (brushType);
    ASSERT_NE (layer, nullptr);
    auto* addon = layer->getBrush();
    auto* tool = addon->getBrushOnTool();
    ASSERT_NE (tool, nullptr);

    // The tool's button on the bar makes it the canvas's tool.
    auto* button = barButton (*layer, tool);
    ASSERT_NE (button, nullptr);
    button->triggerClick();
    runLoopUntil ([&] { return tool->isActive(); }, 2000);
    ASSERT_TRUE (tool->isActive());
    ASSERT_TRUE (waitForRender());
    EXPECT_EQ (product.getCurrentTool(), tool);
    EXPECT_TRUE (isTeal (shown (100, 75)));

    // Each point renders its dab at once through the controller's region render.
    stroke ({ { 40, 75 }, { 80, 75 }, { 120, 75 }, { 160, 75 } });
    ASSERT_EQ (addon->getStrokes().size(), 1u);
    EXPECT_TRUE (isWhite (shown (100, 75))) << shown (100, 75).toString();
    EXPECT_TRUE (isWhite (shown (155, 75)));
    EXPECT_TRUE (isTeal (shown (100, 20))) << shown (100, 20).toString();

    // A whole render on the preview worker reads the published strokes: the same picture.
    layer->invalidate();
    ASSERT_TRUE (waitForRender());
    EXPECT_TRUE (isWhite (shown (100, 75)));
    EXPECT_TRUE (isTeal (shown (100, 20)));
    EXPECT_TRUE (isTeal (shown (10, 75)));
}

TEST_F (AddonLayerTest, MaskButtonsOfTheRealPanelFillAndClearTheRenderedPicture)
{
    ASSERT_TRUE (opened);
    auto* layer = chooseType (brushType);
    ASSERT_NE (layer, nullptr);
    auto* addon = layer->getBrush();

    stroke ({ { 40, 75 }, { 160, 75 } });   // no tool active: the canvas ignores it
    EXPECT_TRUE (addon->getStrokes().empty());

    product.activateTool (addon->getBrushOnTool());
    stroke ({ { 40, 75 }, { 160, 75 } });
    ASSERT_EQ (addon->getStrokes().size(), 1u);

    // A button of the layer's panel is an edit of the layer: it renders the layer again.
    auto pressAndRender = [this, addon] (juce::Component& panel, const juce::String& name)
    {
        juce::Button* button = nullptr;
        for (auto* c : panel.getChildren())
            if (c->getName() == name)
                button = dynamic_cast<juce::Button*> (c);

        ASSERT_NE (button, nullptr) << name;
        button->triggerClick();
        runLoopUntil ([&] { return addon->getMaskSnapshot().filled == (name.startsWith ("fill")); }, 2000);
        ASSERT_TRUE (waitForRender());
    };

    pressAndRender (addon->getBrushOnTool()->getOptionPanel(), "fillButton1");
    EXPECT_TRUE (addon->maskFilled);
    EXPECT_TRUE (addon->getStrokes().empty());
    EXPECT_TRUE (isWhite (shown (100, 20)));
    EXPECT_TRUE (isWhite (shown (5, 145)));

    pressAndRender (addon->getBrushOffTool()->getOptionPanel(), "clearButton2");
    EXPECT_FALSE (addon->maskFilled);
    EXPECT_TRUE (isTeal (shown (100, 75)));
    EXPECT_TRUE (isTeal (shown (100, 20)));
}

TEST_F (AddonLayerTest, AnEllipseAddedWithTheToolsButtonLightsTheMiddleOfTheRender)
{
    ASSERT_TRUE (opened);
    auto* layer = chooseType (ellipseType);
    ASSERT_NE (layer, nullptr);
    auto* ellipse = layer->getEllipse();
    ASSERT_NE (ellipse->getEllipseTool(), nullptr);
    ASSERT_NE (barButton (*layer, ellipse->getEllipseTool()), nullptr);
    ASSERT_NE (ellipse->getToolPanel(), nullptr);
    EXPECT_TRUE (isTeal (shown (3, 3)));

    // The add button of the tool's panel puts a soft ellipse in the middle: its inside is
    // left alone and the mask (white here) lies outside it.
    ellipse->getToolPanel()->getAddButton().triggerClick();
    runLoopUntil ([&] { return ! ellipse->getEllipses().empty(); }, 2000);
    ASSERT_EQ (ellipse->getEllipses().size(), 1u);
    EXPECT_EQ (product.getCurrentTool(), ellipse->getEllipseTool());
    ASSERT_TRUE (waitForRender());
    const int middleX = product.getWorkingPicture()->getWidth() / 2, middleY = product.getWorkingPicture()->getHeight() / 2;
    EXPECT_TRUE (isTeal (shown (middleX, middleY))) << shown (middleX, middleY).toString();
    EXPECT_TRUE (isWhite (shown (3, 3))) << shown (3, 3).toString();

    // Shown again (another type, then this one), the layer has one ellipse tool, with its panel.
    ASSERT_EQ (chooseType (0), nullptr);
    layer = chooseType (ellipseType);
    ASSERT_NE (layer, nullptr);
    EXPECT_EQ (layer->getTools().size(), 1u);
    EXPECT_NE (layer->getEllipse()->getToolPanel(), nullptr);
}

TEST_F (AddonLayerTest, AHandTintStrokeOnTheCanvasTintsTheRenderedPicture)
{
    ASSERT_TRUE (opened);
    auto* layer = chooseType (handTintType);
    ASSERT_NE (layer, nullptr);
    auto* tint = layer->getHandTint();
    ASSERT_EQ (layer->getToolBar()->getNumChildComponents(), 3) << "brush on, brush off, eye dropper; the layer has "
                                                                 << layer->getTools().size() << " tools";

    auto* button = barButton (*layer, tint->getBrushOnTool());
    ASSERT_NE (button, nullptr);
    button->triggerClick();
    runLoopUntil ([&] { return tint->getBrushOnTool()->isActive(); }, 2000);
    ASSERT_TRUE (tint->getBrushOnTool()->isActive());
    ASSERT_TRUE (waitForRender()) << "a stroke during a preview render is not drawn at once";

    stroke ({ { 40, 75 }, { 80, 75 }, { 120, 75 }, { 160, 75 } });
    ASSERT_EQ (tint->getStrokes().size(), 1u);

    // The tint's dabs are 0.75 strong: the stroke is far lighter than the teal around it.
    const auto lighter = [] (juce::Colour c) { return c.getRed() > 120 && c.getGreen() > 180; };
    EXPECT_TRUE (lighter (shown (100, 75))) << shown (100, 75).toString();
    EXPECT_TRUE (isTeal (shown (100, 20)));

    layer->invalidate();
    ASSERT_TRUE (waitForRender());
    EXPECT_TRUE (lighter (shown (100, 75))) << shown (100, 75).toString();
    EXPECT_TRUE (isTeal (shown (10, 75)));
}

//==============================================================================
TEST_F (AppTest, InTheLayeredModeSelectingALayerShowsItsToolBarAndEndsTheToolsOfTheOthers)
{
    if (getImageResourceRegistry().size() == 0)
        registerEmbeddedImages();

    TestProduct product;
    product.layered = true;
    product.addonLayerTypes = true;
    product.startup();
    product.buildInterface();
    product.setSize (1024, 768);

    juce::Image image (juce::Image::ARGB, 120, 90, true);
    image.clear (image.getBounds(), juce::Colours::teal);
    const auto file = home.get().getChildFile ("photo.png");
    {
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    const auto rendered = [&product] { return runLoopUntil ([&product] { return ! product.isRendering(); }, 60000); };
    ASSERT_TRUE (product.openPicture (file, false));
    ASSERT_TRUE (rendered());

    // A brush layer added through the layer panel is selected, and its bar shows.
    product.addLayerOfType (0, 2);
    ASSERT_TRUE (rendered());
    auto& stack = *product.getLayerStack();
    auto* brushLayer = dynamic_cast<AddonMaskLayer*> (stack.getLayer (2));
    ASSERT_NE (brushLayer, nullptr);
    ASSERT_EQ (stack.getSelectedLayer(), brushLayer);
    auto* area = product.findControl ("subToolInsideControlComponent");
    ASSERT_NE (brushLayer->getToolBar(), nullptr);
    EXPECT_EQ (brushLayer->getToolBar()->getParentComponent(), area);
    EXPECT_TRUE (area->isVisible());

    auto* brushOn = brushLayer->getBrush()->getBrushOnTool();
    product.activateTool (brushOn);
    ASSERT_EQ (product.getCurrentTool(), brushOn);

    // The Morvane layer below: no bar, and the brush no longer paints on the canvas.
    product.getLayerPanel()->selectLayer (stack.getLayer (1), false);
    EXPECT_EQ (brushLayer->getToolBar(), nullptr);
    EXPECT_EQ (area->getNumChildComponents(), 0);
    EXPECT_FALSE (area->isVisible());
    EXPECT_NE (product.getCurrentTool(), (LayerTool*) brushOn);

    // Back to the brush layer: the bar and the tools are there again.
    product.getLayerPanel()->selectLayer (brushLayer, false);
    ASSERT_NE (brushLayer->getToolBar(), nullptr);
    EXPECT_EQ (brushLayer->getToolBar()->getNumChildComponents(), 2);
    EXPECT_TRUE (area->isVisible());
    product.activateTool (nullptr);
    product.stopPreviewRender();
}
