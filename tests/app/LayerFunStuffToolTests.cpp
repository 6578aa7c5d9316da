#include "product/TestProduct.h"

#include "assets/EmbeddedImages.h"
#include "canvas/GenericAppDocument.h"
#include "dormant/panels/layers/LayerController.h"
#include "dormant/tools/placement/KwLayerFunStuffPlacementTool.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "AppTestSupport.h"

namespace
{
    /** What the fun layers heard, shared so that it outlives a removed layer. */
    struct FunLog
    {
        int finals = 0, steps = 0, resets = 0;
        std::vector<KwPlacement> previous;
    };

    /** A plain layer holding placed pictures, as the layered mode's picture layers do. */
    class FunLayer : public Layer, public KwFunStuffPlacementToolCallback
    {
    public:
        FunLayer (FunLog& logToUse, float cx, float cy, float w, float h, bool freeForm) : log (logToUse)
        {
            auto item = std::make_unique<KwFunItem>();
            item->center.x = cx;
            item->center.y = cy;
            item->scale.x = w;
            item->scale.y = h;
            item->freeFormAspect = freeForm;
            item->updateCorners();
            items.push_back (std::move (item));
        }

        void placementChanged (KwFunStuffPlacementTool&, KwFunItem*, const KwPlacement& previous, const KwFloatRect&, bool final) override
        {
            ++(final ? log.finals : log.steps);
            log.previous.push_back (previous);
        }

        std::vector<std::unique_ptr<KwFunItem>>& getItems (KwFunStuffPlacementTool&) override { return items; }
        void resetItem (KwFunItem*) override { ++log.resets; }

        KwFunItem& picture() { return *items.front(); }

        FunLog& log;
        std::vector<std::unique_ptr<KwFunItem>> items;
    };

    /** Counts the tool's undo pushes and passes every call on to the workspace. */
    struct CountingController : public LayerCallback
    {
        explicit CountingController (GenericAppComponent& w) : workspace (w) {}
        void pushUndoSnapshot() override { ++pushes; workspace.pushUndoSnapshot(); }
        void renderRegionNow (const KwFloatRect& rect, bool mode) override { workspace.renderRegionNow (rect, mode); }
        bool isRenderRunning() const override { return workspace.isRenderRunning(); }

        GenericAppComponent& workspace;
        int pushes = 0;
    };
}

/** The layered test product on a 400 x 300 photo with the layer fun-stuff tool active. */
class LayerFunStuffToolTest : public AppTest
{
protected:
    LayerFunStuffToolTest()
    {
        if (getImageResourceRegistry().size() == 0)
            registerEmbeddedImages();

        product.layered = true;
        product.startup();
        product.buildInterface();

        juce::Image image (juce::Image::ARGB, 400, 300, true);
        image.clear (image.getBounds(), juce::Colours::teal);
        const auto file = home.get().getChildFile ("photo.png");
        {
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }

        opened = product.openWithLayers (file, 0);
        panel = product.getLayerPanel();
        canvas = product.getCanvas();
    }

    ~LayerFunStuffToolTest() override
    {
        product.activateTool (nullptr);
        tool.reset();
        product.stopPreviewRender();
    }

    FunLayer& addFunLayer (float cx, float cy, float w, float h, bool freeForm = false)
    {
        auto* layer = panel->addLayerRow (std::make_unique<FunLayer> (log, cx, cy, w, h, freeForm), 0);
        EXPECT_NE (layer, nullptr);
        return *dynamic_cast<FunLayer*> (layer);
    }

    /** Makes the tool once the layers are in, deselects them all and activates it. */
    void startTool()
    {
        ASSERT_TRUE (opened);
        ASSERT_NE (panel, nullptr);
        panel->deselectAll();
        tool = std::make_unique<KwLayerFunStuffPlacementTool>();
        tool->setLayers (product.getLayerStack(), panel);
        product.activateTool (tool.get());
        tool->setController (&counter);
        ASSERT_TRUE (tool->isActive());
    }

    PointerRecord at (float x, float y, bool ctrl = false, bool shift = false) const
    {
        auto e = PointerRecord::at (canvas->imageToView ({ x, y }));
        e.ctrlDown = ctrl;
        e.shiftDown = shift;
        return e;
    }

    /** Presses at the first picture point, drags through the rest, releases at the last. */
    void drag (std::initializer_list<juce::Point<float>> points, bool ctrl = false, bool shift = false)
    {
        auto it = points.begin();
        auto e = at (it->x, it->y, ctrl, shift);
        canvas->handlePointerDown (e);

        for (++it; it != points.end(); ++it)
        {
            e = e.movedTo (canvas->imageToView ({ it->x, it->y }));
            canvas->handlePointerDrag (e);
        }

        canvas->handlePointerUp (e);
    }

    void click (float x, float y, bool ctrl = false) { drag ({ { x, y } }, ctrl); }

    /** Layers are removed only between renders (the panel does not stop a running one). */
    bool waitForRender() { return runLoopUntil ([this] { return ! product.isRendering(); }, 15000); }

    int effectLayers() const { return product.getLayerStack()->getNumLayers() - 1; }

    TestProduct product;
    FunLog log;
    CountingController counter { product };
    std::unique_ptr<KwLayerFunStuffPlacementTool> tool;
    LayerController* panel = nullptr;
    GenericAppDocument* canvas = nullptr;
    bool opened = false;
};

TEST_F (LayerFunStuffToolTest, CtrlClicksToggleLayersInThePanelAndDeleteRemovesTheSelectedPicturesLayers)
{
    auto& a = addFunLayer (80, 80, 60, 40);
    auto& b = addFunLayer (200, 80, 60, 40);
    auto& c = addFunLayer (320, 200, 60, 40);
    startTool();

    click (80, 80, true);
    click (200, 80, true);
    EXPECT_TRUE (a.isSelected());
    EXPECT_TRUE (b.isSelected());
    EXPECT_EQ (tool->getSelectedPictures().size(), 2u);

    click (80, 80, true);
    EXPECT_FALSE (a.isSelected());
    EXPECT_TRUE (b.isSelected());

    // A plain click on a picture whose layer is selected keeps the panel's selection.
    click (80, 80, true);
    click (200, 80);
    EXPECT_TRUE (a.isSelected());
    EXPECT_TRUE (b.isSelected());
    EXPECT_FALSE (c.isSelected());

    const int before = effectLayers();
    ASSERT_TRUE (waitForRender());
    EXPECT_FALSE (tool->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (effectLayers(), before - 2);
    EXPECT_LT (product.getLayerStack()->findLayer (&c), product.getLayerStack()->getNumLayers());
    ASSERT_EQ (tool->getAllItems().size(), 1u);
    EXPECT_EQ (tool->getAllItems().front(), &c.picture());
}

TEST_F (LayerFunStuffToolTest, AGroupMoveReportsOnlyBeyondTwoPixelsWithOneChangeAPictureAndOneSnapshot)
{
    // Just under 2: the view mapping's rounding puts an exact 2 a hair either side of the limit.
    for (const float distance : { 1.99f, 3.0f })
    {
        SCOPED_TRACE (distance);
        product.activateTool (nullptr);
        tool.reset();

        EXPECT_TRUE (waitForRender());

        while (effectLayers() > 0)
            panel->removeLayer (product.getLayerStack()->getLayer (1));

        log = {};
        addFunLayer (100, 100, 60, 40);
        addFunLayer (220, 160, 60, 40);
        startTool();
        panel->selectAll();
        ASSERT_EQ (tool->getSelectedPictures().size(), 2u);
        counter.pushes = 0;

        drag ({ { 100, 100 }, { 100 + distance, 100 } });

        const bool reported = distance > 2.0f;
        EXPECT_EQ (log.finals, reported ? 2 : 0);
        EXPECT_EQ (counter.pushes, reported ? 1 : 0);
        EXPECT_FLOAT_EQ (tool->getSelectedPictures()[1]->center.x, 220 + distance);

        if (reported)
        {
            EXPECT_FLOAT_EQ (log.previous[1].center.x, 220.0f);   // the press snapshot
        }
    }
}

TEST_F (LayerFunStuffToolTest, AShiftDragKeepsTheLineItStartedOn)
{
    auto& a = addFunLayer (150, 150, 80, 60);
    startTool();
    click (150, 150);
    ASSERT_TRUE (a.isSelected());

    drag ({ { 150, 150 }, { 154, 152 }, { 165, 155 }, { 180, 158 } }, false, true);

    EXPECT_FLOAT_EQ (a.picture().center.x, 180.0f);
    EXPECT_FLOAT_EQ (a.picture().center.y, 150.0f);
    EXPECT_EQ (tool->getAxisLock(), 1);
    EXPECT_EQ (log.finals, 1);
}

TEST_F (LayerFunStuffToolTest, AGroupTurnedAQuarterKeepsEachCentreAtItsPlaceInTheFrame)
{
    auto& a = addFunLayer (120, 110, 60, 40);
    auto& b = addFunLayer (230, 170, 50, 50);
    startTool();
    panel->selectAll();

    auto frame = tool->getGroupFrame();
    frame.updateCorners();
    const auto uvOf = [] (const KwPlacement& f, const KwFunItem& item)
    {
        float u = item.center.x, v = item.center.y;
        f.mapToUnitSquare (u, v);
        return juce::Point<float> (u, v);
    };
    const auto before = std::make_pair (uvOf (frame, a.picture()), uvOf (frame, b.picture()));

    // Drag corner 0 a quarter turn about the frame's centre, in steps.
    const juce::Point<float> centre (frame.center.x, frame.center.y);
    const auto arm = juce::Point<float> (frame.corner0.x, frame.corner0.y) - centre;
    std::vector<juce::Point<float>> path;

    for (int step = 0; step <= 6; ++step)
    {
        const float t = juce::MathConstants<float>::halfPi * (float) step / 6.0f;
        path.push_back (centre + juce::Point<float> (arm.x * std::cos (t) - arm.y * std::sin (t), arm.x * std::sin (t) + arm.y * std::cos (t)));
    }

    auto e = at (path[0].x, path[0].y);
    canvas->handlePointerDown (e);
    ASSERT_EQ (tool->getFunDragMode(), 0);

    for (size_t i = 1; i < path.size(); ++i)
        canvas->handlePointerDrag (e = e.movedTo (canvas->imageToView (path[i])));

    canvas->handlePointerUp (e);

    auto after = tool->getGroupFrame();
    after.updateCorners();
    EXPECT_NEAR (std::abs (std::remainder (after.orientation - frame.orientation, juce::MathConstants<double>::twoPi)),
                 juce::MathConstants<double>::halfPi, 1e-3);

    for (const auto& [was, item] : { std::make_pair (before.first, &a.picture()), std::make_pair (before.second, &b.picture()) })
    {
        const auto now = uvOf (after, *item);
        EXPECT_NEAR (now.x, was.x, 1e-3);
        EXPECT_NEAR (now.y, was.y, 1e-3);
    }

    EXPECT_EQ (log.finals, 2);
}

TEST_F (LayerFunStuffToolTest, EdgeHandlesWorkOnlyOnFreeFormPicturesAndNeverGoBelowFiftyPixels)
{
    struct Case { bool freeForm; int pressMode; float width; };
    const Case cases[] = { { true, 22, 50.0f }, { false, 5, 120.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.freeForm);
        product.activateTool (nullptr);
        tool.reset();

        EXPECT_TRUE (waitForRender());

        while (effectLayers() > 0)
            panel->removeLayer (product.getLayerStack()->getLayer (1));

        auto& layer = addFunLayer (200, 150, 120, 80, c.freeForm);
        startTool();
        click (200, 150);
        ASSERT_TRUE (layer.isSelected());

        // The right edge's midpoint, dragged far past the left edge.
        auto e = at (259, 150);
        canvas->handlePointerDown (e);
        EXPECT_EQ (tool->getFunDragMode(), c.pressMode);

        if (c.freeForm)
        {
            canvas->handlePointerDrag (e = e.movedTo (canvas->imageToView ({ 100, 150 })));
            EXPECT_FLOAT_EQ (layer.picture().scale.x, c.width);
        }

        canvas->handlePointerUp (e);
        EXPECT_FLOAT_EQ (layer.picture().scale.x, c.width);
    }
}

TEST_F (LayerFunStuffToolTest, AnArrowThenDeleteThenTheTimerAndACloseThenAMoveReadNothingFreed)
{
    auto& a = addFunLayer (100, 100, 140, 100);
    addFunLayer (300, 200, 140, 100);
    startTool();
    click (100, 100);
    ASSERT_TRUE (a.isSelected());
    const int before = effectLayers();

    EXPECT_TRUE (tool->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (tool->keyStateChanged (false));
    EXPECT_TRUE (tool->isTimerRunning (KwPlacementTool::nudgeTimerId));

    // Delete commits the pending nudge first, then removes the layer.
    ASSERT_TRUE (waitForRender());
    tool->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (log.finals, 1);
    EXPECT_EQ (effectLayers(), before - 1);
    EXPECT_FALSE (tool->isNudgingPictures());
    EXPECT_FALSE (tool->isTimerRunning (KwPlacementTool::nudgeTimerId));
    tool->timerCallback (KwPlacementTool::nudgeTimerId);
    EXPECT_EQ (log.finals, 1);

    // The close button removes the hovered picture's layer; the next move reads nothing freed.
    canvas->handlePointerMove (at (300, 200));
    ASSERT_NE (tool->getHoveredFunItem(), nullptr);
    click (300, 200);
    const auto close = tool->getPictureButtonPosition (*tool->getSelectedPictures().front(), 34.0f, 0);
    auto e = PointerRecord::at (close);
    canvas->handlePointerDown (e);
    EXPECT_EQ (tool->getFunDragMode(), 101);
    ASSERT_TRUE (waitForRender());
    canvas->handlePointerUp (e);
    EXPECT_EQ (effectLayers(), before - 2);
    EXPECT_EQ (tool->getHoveredFunItem(), nullptr);
    canvas->handlePointerMove (at (300, 200));
    EXPECT_TRUE (tool->getAllItems().empty());
}

TEST_F (LayerFunStuffToolTest, TheOptionPanelsResetButtonResetsTheSelectedPictures)
{
    addFunLayer (80, 80, 60, 40);
    addFunLayer (200, 80, 60, 40);
    startTool();
    click (80, 80);

    juce::TextButton reset;
    reset.setName ("resetToolButton");
    tool->listenTo (reset);
    reset.triggerClick();
    runLoopUntil ([this] { return log.resets > 0; }, 3000);
    EXPECT_EQ (log.resets, 1);
    EXPECT_TRUE (tool->isActive());   // not the tool button: the tool stays active
}
