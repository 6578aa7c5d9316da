#include "product/BrushMaskLayer.h"
#include "product/TestProduct.h"

#include "assets/EmbeddedImages.h"
#include "canvas/GenericAppDocument.h"
#include "dormant/tools/KwBrushLineTool.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/LayerManager.h"
#include "AppTestSupport.h"

/** The test product on a 200 x 150 teal photo whose effect layer is a plain layer carrying a
    point-list brush add-on, its tools attached.
*/
class AddonLayerTest : public AppTest
{
protected:
    AddonLayerTest()
    {
        if (getImageResourceRegistry().size() == 0)
            registerEmbeddedImages();

        BrushPointListAddon::setSharedBrushSize (20.0f);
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

        if (! opened)
            return;

        auto owned = std::make_unique<BrushMaskLayer>();
        layer = owned.get();
        layer->setCallback (&product);
        auto addonOwned = std::make_unique<BrushPointListAddon>();
        addon = addonOwned.get();
        addon->owner = layer;
        layer->addAddon (std::move (addonOwned));
        product.getLayerStack()->setEffectLayer (std::move (owned));
        layer->attachAddons();
        canvas = product.getCanvas();

        // A first whole render gives the layer its output (and the brush its bounds).
        layer->invalidate();
        waitForRender();
    }

    ~AddonLayerTest() override
    {
        product.activateTool (nullptr);
        product.stopPreviewRender();
        BrushPointListAddon::setSharedBrushSize (120.0f);
    }

    bool waitForRender()
    {
        runLoop (20);
        return runLoopUntil ([this] { return ! product.isRendering(); }, 15000);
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
    BrushMaskLayer* layer = nullptr;
    BrushPointListAddon* addon = nullptr;
    GenericAppDocument* canvas = nullptr;
};

TEST_F (AddonLayerTest, BrushStrokeOnTheCanvasPaintsTheRenderedPicture)
{
    ASSERT_TRUE (opened);
    auto* tool = addon->getBrushOnTool();
    ASSERT_NE (tool, nullptr);
    product.activateTool (tool);
    ASSERT_TRUE (tool->isActive());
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
    stroke ({ { 40, 75 }, { 160, 75 } });   // no tool active: the canvas ignores it
    EXPECT_TRUE (addon->getStrokes().empty());

    product.activateTool (addon->getBrushOnTool());
    stroke ({ { 40, 75 }, { 160, 75 } });
    ASSERT_EQ (addon->getStrokes().size(), 1u);

    auto pressAndRender = [this] (juce::Component& panel, const juce::String& name)
    {
        juce::Button* button = nullptr;
        for (auto* c : panel.getChildren())
            if (c->getName() == name)
                button = dynamic_cast<juce::Button*> (c);

        ASSERT_NE (button, nullptr) << name;
        button->triggerClick();
        runLoopUntil ([&] { return addon->getMaskSnapshot().filled == (name.startsWith ("fill")); }, 2000);
        layer->invalidate();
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
