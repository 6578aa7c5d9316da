#include "product/TestProduct.h"

#include "assets/EmbeddedImages.h"
#include "canvas/GenericAppDocument.h"
#include "dormant/panels/layers/LayerController.h"
#include "dormant/tools/OverlaySnapshot.h"
#include "dormant/tools/placement/KwLayerFunStuffPlacementTool.h"
#include "widgets/KwCallOutBox.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "AppTestSupport.h"

namespace
{
    /** What the fun layers heard, shared so that it outlives a removed layer. */
    struct FunLog
    {
        int finals = 0, steps = 0, resets = 0, clicks = 0, panelsClosed = 0;
        std::vector<KwPlacement> previous;
    };

    /** A placed picture that tells the log of clicks on it and of its option panel closing. */
    struct LoggedItem : public KwFunItem
    {
        explicit LoggedItem (FunLog& l) : log (l) {}
        void itemClicked (const PointerRecord&) override { ++log.clicks; }
        void optionPanelClosed() override { ++log.panelsClosed; }
        FunLog& log;
    };

    /** A plain layer holding placed pictures, as the layered mode's picture layers do: it makes
        each picture's option panel, as a product's picture layer would. */
    class FunLayer : public Layer, public KwFunStuffPlacementToolCallback
    {
    public:
        FunLayer (FunLog& logToUse, float cx, float cy, float w, float h, bool freeForm) : log (logToUse)
        {
            auto item = std::make_unique<LoggedItem> (log);
            item->center.x = cx;
            item->center.y = cy;
            item->scale.x = w;
            item->scale.y = h;
            item->freeFormAspect = freeForm;
            item->updateCorners();
            item->buildOptionPanel();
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
    struct PushCountingCallback : public LayerCallback
    {
        explicit PushCountingCallback (GenericAppComponent& w) : workspace (w) {}
        void pushUndoSnapshot() override { ++pushes; workspace.pushUndoSnapshot(); }
        void renderRegionNow (const KwFloatRect& rect, bool mode) override { workspace.renderRegionNow (rect, mode); }
        bool isRenderRunning() const override { return workspace.isRenderRunning(); }
        LayerTool* getDefaultTool() override { return workspace.getDefaultTool(); }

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
        product.workingBoxSide = 1500.0f;   // the items sit where they do in the product's own working picture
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

    /** A press and release at a view point (a button of the selection). */
    void clickView (juce::Point<float> v)
    {
        const auto e = PointerRecord::at (v);
        canvas->handlePointerDown (e);
        canvas->handlePointerUp (e);
    }

    /** The tool's overlay over black, in the canvas's size (kept as a snapshot when asked). */
    juce::Image overlay (const juce::String& name)
    {
        auto image = paintOverlaySnapshot (*tool, canvas->getWidth(), canvas->getHeight());
        keepSnapshot (image, "layer-fun-stuff-" + name);
        return image;
    }

    /** The brightest pixel within 2 view pixels of a picture point. */
    int brightestNear (const juce::Image& image, juce::Point<float> picturePoint)
    {
        const auto v = canvas->imageToView (picturePoint).roundToInt();
        int best = 0;

        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                best = std::max (best, brightnessAt (image, v.x + dx, v.y + dy));

        return best;
    }

    /** Layers are removed only between renders (the panel does not stop a running one). */
    bool waitForRender() { return runLoopUntil ([this] { return ! product.isRendering(); }, 60000); }

    int effectLayers() const { return product.getLayerStack()->getNumLayers() - 1; }

    TestProduct product;
    FunLog log;
    PushCountingCallback counter { product };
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

TEST_F (LayerFunStuffToolTest, TheOverlayDrawsEachFrameStyleItsButtonsTheHoverAndTheGroupFrame)
{
    auto& a = addFunLayer (300, 300, 300, 200);
    addFunLayer (900, 300, 300, 200);
    addFunLayer (600, 800, 300, 200);
    a.picture().lockButtonEnabled = true;
    a.picture().resetButtonEnabled = true;
    startTool();

    // Nothing selected, pointer away: nothing drawn.
    const juce::Point<float> topOfA (300, 200), topOfB (900, 200), topOfC (600, 700);
    auto image = overlay ("none");
    EXPECT_EQ (brightestNear (image, topOfA), 0);

    // One selected picture: its frame in the selected style (grey 200, 2 px), handles, buttons.
    click (300, 300);
    ASSERT_TRUE (a.isSelected());
    image = overlay ("one");
    EXPECT_EQ (brightestNear (image, topOfA), 200);
    EXPECT_EQ (brightestNear (image, { 150, 200 }), 255) << "a white handle disc at the corner";
    EXPECT_EQ (brightestNear (image, topOfB), 0);

    // Each button's disc fills its square, also away from the frame's line (the reset button sits
    // on the bottom edge): pixels four or more rows above or below the button's centre.
    for (const int index : { 0, 1, 4 })   // close, lock, reset
    {
        const auto at = tool->getPictureButtonPosition (a.picture(), 34.0f, index).roundToInt();
        int lit = 0;
        for (int dy = -10; dy <= 10; ++dy)
            for (int dx = -10; dx <= 10; ++dx)
                lit += std::abs (dy) >= 4 && brightnessAt (image, at.x + dx, at.y + dy) > 20 ? 1 : 0;
        EXPECT_GT (lit, 150) << "button " << index;
    }

    // A locked picture's frame is the darker grey.
    a.picture().locked = true;
    EXPECT_EQ (brightestNear (overlay ("locked"), topOfA), 140);
    a.picture().locked = false;

    // Hover outlines an unselected picture plainly (1 px at alpha 0.65), outline-all every one
    // (alpha 0.5): the same line, fainter.
    canvas->handlePointerEnter (at (900, 300));
    canvas->handlePointerMove (at (900, 300));
    image = overlay ("hover");
    const int hovered = brightestNear (image, topOfB);
    EXPECT_GT (hovered, 60);
    EXPECT_LT (hovered, 135);
    EXPECT_EQ (brightestNear (image, topOfC), 0);

    tool->outlineAllPictures = true;
    image = overlay ("outline-all");
    EXPECT_NEAR (brightestNear (image, topOfB), hovered * 0.5 / 0.65, 3.0);
    const int plainC = brightestNear (image, topOfC);
    EXPECT_GT (plainC, 40);
    tool->outlineAllPictures = false;

    // Two or more: each drawn plainly, the group frame in the selected style around them all.
    panel->selectAll();
    image = overlay ("group");
    EXPECT_EQ (brightestNear (image, topOfC), plainC);
    const auto frame = tool->getGroupFrame();
    EXPECT_EQ (brightestNear (image, { frame.center.x, frame.center.y - frame.scale.y / 2.0f }), 200);
    EXPECT_EQ (brightestNear (image, { frame.center.x - frame.scale.x / 2.0f, frame.center.y - frame.scale.y / 2.0f }), 255);
}

TEST_F (LayerFunStuffToolTest, AMarqueeSelectsTheLayersOfThePicturesItTouches)
{
    auto& a = addFunLayer (300, 300, 200, 150);
    auto& b = addFunLayer (700, 300, 200, 150);
    auto& c = addFunLayer (500, 800, 200, 150);
    startTool();

    // While dragging, the marquee shows as the placement tool draws it (pressed and dragged on
    // whole view pixels, so that its edges lie on pixels).
    const auto from = canvas->imageToView ({ 100, 100 }).roundToInt(), to = canvas->imageToView ({ 850, 500 }).roundToInt();
    auto e = PointerRecord::at (from.toFloat());
    canvas->handlePointerDown (e);
    EXPECT_EQ (tool->getFunDragMode(), 50);
    canvas->handlePointerDrag (e = e.movedTo (to.toFloat()));
    overlay ("marquee");
    const auto clear = paintOverlayOverClear (*tool, canvas->getWidth(), canvas->getHeight());
    keepSnapshot (clear, "layer-fun-stuff-marquee-over-clear");
    const auto problems = marqueeEdgeProblems (clear, juce::Rectangle<int> (from, to), true);
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    canvas->handlePointerUp (e);

    EXPECT_TRUE (a.isSelected());
    EXPECT_TRUE (b.isSelected());
    EXPECT_FALSE (c.isSelected());

    // With Ctrl it adds to the selection; without, it replaces it.
    drag ({ { 300, 700 }, { 650, 900 } }, true);
    EXPECT_TRUE (a.isSelected() && b.isSelected() && c.isSelected());

    drag ({ { 150, 1050 }, { 650, 800 } });   // from outside the frame around all three
    EXPECT_FALSE (a.isSelected() || b.isSelected());
    EXPECT_TRUE (c.isSelected());
}

TEST_F (LayerFunStuffToolTest, AClickOnTheSelectedPictureReachesItAndAMoveOfAFewPixelsIsAChange)
{
    auto& a = addFunLayer (400, 400, 300, 200);   // its close button lies well above the centre
    startTool();
    click (400, 400);   // selects only
    ASSERT_TRUE (a.isSelected());
    EXPECT_EQ (log.clicks, 0);

    click (400, 400);
    EXPECT_EQ (log.clicks, 1);
    EXPECT_EQ (log.finals, 0);

    // Under 5 pixels, but the pointer moved: a change, no click.
    drag ({ { 400, 400 }, { 403, 400 } });
    EXPECT_EQ (log.clicks, 1);
    EXPECT_EQ (log.finals, 1);
    EXPECT_FLOAT_EQ (a.picture().center.x, 403.0f);
}

TEST_F (LayerFunStuffToolTest, TheLockResetAndEditButtonsOfASelectedPicture)
{
    auto& a = addFunLayer (400, 400, 300, 200);
    auto& item = a.picture();
    item.lockButtonEnabled = true;
    item.resetButtonEnabled = true;
    startTool();
    click (400, 400);
    ASSERT_TRUE (a.isSelected());

    clickView (tool->getPictureButtonPosition (item, 34.0f, 1));
    EXPECT_TRUE (item.locked);
    drag ({ { 400, 400 }, { 450, 430 } });
    EXPECT_FLOAT_EQ (item.center.x, 400.0f) << "a locked picture stays";
    EXPECT_FALSE (a.isSelected()) << "a press on it selects what is unlocked below: nothing";
    panel->selectLayer (&a, false);
    clickView (tool->getPictureButtonPosition (item, 34.0f, 1));
    EXPECT_FALSE (item.locked);

    clickView (tool->getPictureButtonPosition (item, 34.0f, 4));
    EXPECT_EQ (log.resets, 1);

    // The edit button (where the lock was) opens the picture's option panel over the canvas.
    item.lockButtonEnabled = false;
    item.editButtonEnabled = true;
    clickView (tool->getPictureButtonPosition (item, 34.0f, 1));
    auto* box = item.getOpenCallOut();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParentComponent(), canvas);
    EXPECT_TRUE (box->isCurrentlyModal (false));
    EXPECT_FALSE (product.isInterfaceEnabled());
    item.closeOptionPanel();
    EXPECT_EQ (item.getOpenCallOut(), nullptr);
}

TEST_F (LayerFunStuffToolTest, APicturesOptionPanelClosesOnEscapeAClickOutsideOrItsLayerGoing)
{
    int closed = 0;

    for (const auto* how : { "escape", "outside", "layer removed" })
    {
        SCOPED_TRACE (how);
        ASSERT_TRUE (waitForRender());
        auto& layer = addFunLayer (400, 400, 300, 200);
        auto& item = layer.picture();
        EXPECT_EQ (item.getCanvas(), canvas) << "the workspace's canvas, attached by the panel";
        EXPECT_EQ (item.getController(), &product);

        item.showOptionPanel();
        juce::Component::SafePointer<KwCallOutBox> box (item.getOpenCallOut());
        ASSERT_NE (box, nullptr);
        EXPECT_TRUE (box->isCurrentlyModal (false));

        if (juce::String (how) == "escape")
            box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else if (juce::String (how) == "outside")
            box->inputAttemptWhenModal();
        else
            panel->removeLayer (&layer);

        ASSERT_TRUE (runLoopUntil ([&] { return box == nullptr; }));
        ASSERT_TRUE (waitForRender());
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_TRUE (product.isInterfaceEnabled());

        if (juce::String (how) != "layer removed")
        {
            EXPECT_EQ (log.panelsClosed, ++closed);
            EXPECT_EQ (item.getOpenCallOut(), nullptr);
            panel->removeLayer (&layer);
        }
    }
}

TEST_F (LayerFunStuffToolTest, APictureStoresTheWorkingPictureItIsOnAndFitsAnotherOne)
{
    auto& layer = addFunLayer (750, 560, 300, 200);
    KwPropertySet stored;
    layer.picture().saveItem (stored);
    EXPECT_FLOAT_EQ ((float) stored.getDoubleValue ("imageSize.x"), 1501.0f);
    EXPECT_FLOAT_EQ ((float) stored.getDoubleValue ("imageSize.y"), 1125.0f);

    // A square picture: the saved rectangle fits it by width and sits in its middle.
    ASSERT_TRUE (waitForRender());
    const auto square = home.get().getChildFile ("square.png");
    {
        juce::Image image (juce::Image::ARGB, 300, 300, true);
        juce::FileOutputStream out (square);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    ASSERT_TRUE (product.openPicture (square, false));
    ASSERT_EQ (product.getWorkingPicture()->getHeight(), 1501);

    LoggedItem loaded (log);
    loaded.buildOptionPanel();
    loaded.load (stored);
    EXPECT_FLOAT_EQ (loaded.center.x, 750.0f);
    EXPECT_FLOAT_EQ (loaded.center.y, 560.0f + (1501.0f - 1125.0f) / 2.0f);
    EXPECT_FLOAT_EQ (loaded.scale.x, 300.0f);
}

TEST_F (LayerFunStuffToolTest, TheToolHolderIsEnabledExactlyWhileOnePictureIsSelected)
{
    auto& a = addFunLayer (300, 300, 200, 150);
    addFunLayer (700, 300, 200, 150);
    startTool();
    auto* holder = dynamic_cast<juce::Component*> (product.getDefaultTool());
    ASSERT_NE (holder, nullptr);

    struct Step { std::function<void()> act; bool enabled; };
    const Step steps[] = {
        { [this] { click (100, 900); }, false },                // nothing under the pointer
        { [this] { click (300, 300); }, true },
        { [this] { panel->selectAll(); }, false },
        { [this, &a] { panel->selectLayer (&a, false); }, true },
        { [this] { drag ({ { 100, 900 }, { 120, 950 } }); }, false },   // a marquee over nothing, at its release
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        steps[i].act();
        EXPECT_EQ (holder->isEnabled(), steps[i].enabled) << i;
        EXPECT_EQ (tool->getOptionPanel().isEnabled(), steps[i].enabled) << i;
    }

    product.activateTool (nullptr);
    EXPECT_TRUE (holder->isEnabled()) << "the holder is the workspace's again once the tool goes";
}

TEST_F (LayerFunStuffToolTest, TheToolHolderIsLeftAloneWhileTheToolIsNotInUseAndGivenBackWhenTheToolGoes)
{
    auto& a = addFunLayer (300, 300, 200, 150);
    addFunLayer (700, 300, 200, 150);
    auto* holder = dynamic_cast<juce::Component*> (product.getDefaultTool());
    ASSERT_NE (holder, nullptr);

    // Made and listening to the panel, but not in use: the panel's changes leave the holder alone.
    tool = std::make_unique<KwLayerFunStuffPlacementTool>();
    tool->setController (&counter);
    tool->setLayers (product.getLayerStack(), panel);
    EXPECT_TRUE (holder->isEnabled());

    const std::function<void()> changes[] = { [this] { panel->selectAll(); }, [this] { panel->deselectAll(); },
                                              [this, &a] { panel->selectLayer (&a, false); } };
    for (size_t i = 0; i < std::size (changes); ++i)
    {
        changes[i]();
        EXPECT_TRUE (holder->isEnabled()) << i;
    }

    // In use it follows the selection from the start; a tool that goes while in use gives it back.
    panel->deselectAll();
    tool->setCanvas (canvas);
    tool->setActive (true);
    EXPECT_FALSE (holder->isEnabled());
    tool.reset();
    EXPECT_TRUE (holder->isEnabled());
}
