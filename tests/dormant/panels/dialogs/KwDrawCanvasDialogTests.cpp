/*
 * Checks the drawing area on its own first, then inside its dialog, by sending mouse events
 * straight to the component and reading the alpha mask it inks. A gesture leaves two results that
 * are checked separately: the recorded stroke points and the inked pixels. The dialog test adds
 * ownership: drawing happens in a copy, and the caller's mask changes only through Apply.
 */
#include "../DormantPanelTestSupport.h"

#include "dormant/panels/dialogs/KwDrawCanvasDialog.h"
#include "widgets/KwInputCloseComponent.h"

namespace
{
    struct StrokeOwner : public KwDrawCanvasDialogCallback, public KwDrawOnCanvasComponentCallback
    {
        void strokesApplied (KwDrawCanvasDialogComponent*, KwDrawnStrokes strokes) override { applied.push_back (strokes); }
        void strokeFinished (KwDrawOnCanvasComponent*, KwDrawnStrokes strokes) override { finished.push_back (strokes); }
        std::vector<KwDrawnStrokes> applied;
        std::vector<KwDrawnStrokes> finished;
    };

    // A value of 255 is blank and anything lower counts as ink, so a mask has to be filled with
    // 255 before it is counted.
    int inkedPixels (const KwImageAlphaByte& mask, juce::Rectangle<int>* bounds = nullptr)
    {
        int count = 0;
        juce::Rectangle<int> area;
        for (int y = 0; y < mask.getHeight(); ++y)
            for (int x = 0; x < mask.getWidth(); ++x)
                if (mask.getValue (x, y) < 255)
                {
                    ++count;
                    // The first inked pixel starts the rectangle and later ones stretch it: pixels
                    // (3, 4) and (6, 4) give x 3, width 4, height 1.
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
                }
        if (bounds != nullptr)
            *bounds = area;
        return count;
    }

    // Sends a press at the first point, a drag to each later one and a release at the last. The
    // list needs at least one point; with exactly one there is no drag event, so it acts as a
    // click.
    void drag (juce::Component& c, std::initializer_list<juce::Point<float>> points)
    {
        auto it = points.begin();
        c.mouseDown (WidgetTest::mouseEventAt (c, it->x, it->y));
        for (++it; it != points.end(); ++it)
            c.mouseDrag (WidgetTest::mouseEventAt (c, it->x, it->y));
        c.mouseUp (WidgetTest::mouseEventAt (c, (points.end() - 1)->x, (points.end() - 1)->y));
    }
}

TEST (KwDrawOnCanvasComponent, AClickStampsOneDiscAndADragRecordsEvenSteps)
{
    WidgetTest::FakeController controller;
    StrokeOwner owner;
    KwDrawOnCanvasComponent area ("signatureDrawnComponent", &owner);
    area.setBounds (0, 0, 200, 100);
    KwImageAlphaByte mask (200, 100);
    mask.fill (255);
    area.setMask (&mask);

    drag (area, { { 50.0f, 50.0f } });
    ASSERT_EQ (area.getStrokes().size(), 1u);
    EXPECT_EQ (area.getStrokes()[0].size(), 1u);
    juce::Rectangle<int> ink;
    // A disc 15 pixels wide covers about 177 pixels, so 100 leaves room for its edges.
    EXPECT_GT (inkedPixels (mask, &ink), 100);
    EXPECT_NEAR (ink.getWidth(), 15, 2);
    EXPECT_NEAR (ink.getCentreX(), 50, 2);
    EXPECT_EQ (owner.finished.size(), 1u);

    // A 30-pixel drag: points every dab width / 7 (15 / 7) pixels, the last whole step kept.
    area.clear();
    drag (area, { { 20.0f, 20.0f }, { 50.0f, 20.0f } });
    const auto& stroke = area.getStrokes().at (0);
    const float step = 15.0f / 7.0f;
    // 30 / (15 / 7) is 14 whole steps, and the pressed point comes before them, so 15 points are
    // expected.
    ASSERT_EQ ((int) stroke.size(), 1 + (int) (30.0f / step));
    for (size_t i = 1; i < stroke.size(); ++i)
        EXPECT_NEAR (stroke[i].x - stroke[i - 1].x, step, 1e-3f);
    EXPECT_EQ (stroke[1].extra0, 1.0f);

    // A move shorter than one step adds no point.
    drag (area, { { 100.0f, 50.0f }, { 101.0f, 50.0f } });
    // One pixel is less than the step of about 2.14, which leaves just the pressed point.
    EXPECT_EQ (area.getStrokes().back().size(), 1u);

    const auto shot = DormantWidgetTest::snapshot (area);
    WidgetTest::writeSnapshot (shot, "draw-on-canvas.png");
    EXPECT_EQ (shot.getPixelAt (190, 90), juce::Colours::white);
}

TEST (KwDrawOnCanvasComponent, ASmallerMaskInksWhereThePointerIs)
{
    WidgetTest::FakeController controller;
    StrokeOwner owner;
    KwDrawOnCanvasComponent area ("area", &owner);
    area.setBounds (0, 0, 400, 200);
    KwImageAlphaByte mask (200, 100);   // half the area's size
    mask.fill (255);
    area.setMask (&mask);
    drag (area, { { 300.0f, 150.0f } });
    juce::Rectangle<int> ink;
    ASSERT_GT (inkedPixels (mask, &ink), 0);
    // The pointer is scaled by mask size over area size: 300 * 200 / 400 = 150 across and 150 *
    // 100 / 200 = 75 down.
    EXPECT_NEAR (ink.getCentreX(), 150, 2);
    EXPECT_NEAR (ink.getCentreY(), 75, 2);

    // Without a mask strokes are recorded and nothing is stamped; the area shows red.
    area.setMask (nullptr);
    drag (area, { { 10.0f, 10.0f } });
    // Taking the mask away keeps the strokes already recorded, so the first click still counts.
    EXPECT_EQ (area.getStrokes().size(), 2u);
    EXPECT_EQ (DormantWidgetTest::snapshot (area).getPixelAt (5, 5), juce::Colour (0xffff0000));
}

TEST (KwDrawCanvasDialogComponent, CancelLeavesTheCallersMaskApplyHandsTheInkOver)
{
    WidgetTest::ensureKitPictures();
    DormantPanelTest::HostController host;
    StrokeOwner owner;
    KwImageAlphaByte mask (700, 250);
    mask.fill (255);

    // Cancel goes first, so the Apply pass starts with a blank mask and an empty applied list.
    for (bool apply : { false, true })
    {
        auto* dialog = new KwDrawCanvasDialogComponent (&owner);
        // The dialog is not deleted by the test but goes when it closes. After the button is
        // pressed, only these safe pointers may be asked about it and its holder.
        juce::Component::SafePointer<juce::Component> alive (dialog);
        dialog->show ({}, &mask, "Signature");
        auto* holder = dialog->getModalHolder();
        juce::Component::SafePointer<juce::Component> holderAlive (holder);
        ASSERT_NE (holder, nullptr);
        EXPECT_EQ (holder->getParentComponent(), &host.workspace);
        // The canvas takes the mask's 700 x 250 with 50 pixels on either side, hence 800; the
        // height is 70 above, 250 of canvas and 76 below.
        EXPECT_EQ (holder->getLocalBounds(), juce::Rectangle<int> (800, 396));
        EXPECT_EQ (dialog->getCanvas()->getBounds(), juce::Rectangle<int> (50, 70, 700, 250));
        if (! apply)
            WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (*holder), "draw-canvas-dialog.png");

        drag (*dialog->getCanvas(), { { 100.0f, 100.0f }, { 160.0f, 100.0f } });
        EXPECT_GT (inkedPixels (*dialog->getCanvas()->getMask()), 0);
        EXPECT_EQ (inkedPixels (mask), 0) << "the dialog draws into its own copy";

        (apply ? dialog->getApplyButton() : dialog->getCancelButton())->triggerClick();
        // Closing needs the message loop, and the results are read only once both components are
        // gone.
        ASSERT_TRUE (DormantPanelTest::pumpUntil ([&] { return alive == nullptr && holderAlive == nullptr; }));
        if (apply)
        {
            EXPECT_GT (inkedPixels (mask), 0);
            ASSERT_EQ (owner.applied.size(), 1u);
            EXPECT_EQ (owner.applied[0].size(), 1u);
        }
        else
        {
            EXPECT_EQ (inkedPixels (mask), 0) << "Cancel leaves the caller's mask as it was";
            EXPECT_TRUE (owner.applied.empty());
        }
    }
}
