/*
 * Drives a crop panel through its own mouse, key and button handling and checks the rectangle that
 * results. The frame component keeps the crop rectangle in its own pixels and converts it to and
 * from fractions of the area where the picture is shown. The panel around it adds the aspect and
 * apply buttons and reports to a receiver, which the tests record by component name. Clicks and
 * the report after Escape travel as messages, so the message loop has to be pumped before their
 * effect can be checked.
 */
#include "WidgetTestSupport.h"

#include "canvas/GenericAppDocument.h"
#include "panels/CropController.h"
#include "panels/CropInsideComponent.h"
#include "support/QuestionBoxAnswer.h"
#include "support/StandInScreen.h"
#include "support/TestPictures.h"
#include "widgets/KwCallOutBox.h"
#include "widgets/SegmentController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    struct RecordingReceiver : public KwControlChangedCallback
    {
        // A null sender is recorded as text, so it shows up in the comparison of names instead of
        // crashing the test.
        void controlChanged (juce::Component* sender) override { names.add (sender != nullptr ? sender->getName() : juce::String ("null")); }
        juce::StringArray names;
    };

    /** A crop panel of side pixels on a picture of width x height (null picture when width is 0). */
    struct Panel
    {
        Panel (int width, int height, int side = 420)
        {
            WidgetTest::ensureKitPictures();

            if (width > 0)
                picture = TestPictures::makePhotoLike (width, height, 7);

            panel.setPicture (picture.get());
            panel.receiver = &receiver;
            panel.setSize (side, side);
            panel.createControls();
        }

        CropInsideComponent& frame() { return *panel.getFrame(); }

        /** A drag on the frame from (x0, y0) to (x1, y1) through the component's own mouse methods. */
        void drag (float x0, float y0, float x1, float y1)
        {
            frame().mouseDown (WidgetTest::mouseEventAt (frame(), x0, y0));
            // The pointer jumps to the end point in one step, so the limits must hold for a single
            // large move and not just for many small ones.
            frame().mouseDrag (WidgetTest::mouseEventAt (frame(), x1, y1));
            frame().mouseUp (WidgetTest::mouseEventAt (frame(), x1, y1));
        }

        // The picture and the receiver are declared before the panel because members are destroyed
        // in reverse order, and the panel was given plain pointers to both.
        KwRef<KwImageRgbaBytes> picture;
        RecordingReceiver receiver;
        CropController panel;
    };

    // Plain distances between the edges. The tests also use CropInsideComponent::widthOf, from
    // which the corner drags subtract 1 to get from the left edge to the right one.
    float widthOf (const KwFloatRect& r)  { return r.right - r.left; }
    float heightOf (const KwFloatRect& r) { return r.bottom - r.top; }
}

TEST (CropInsideComponent, ImageAreaFitsThePictureWithMarginsAndStartsAsTheFrame)
{
    Panel landscape (300, 200);
    const auto area = landscape.frame().getImageArea();
    const auto inside = landscape.frame().getLocalBounds().toFloat();

    ASSERT_FALSE (area.isEmpty());
    EXPECT_EQ (landscape.frame().getCropRect(), area);
    EXPECT_TRUE (inside.contains (area.left, area.top) && inside.contains (area.right, area.bottom));
    // Margins on the long side are 10 pixels each way (twice: fit, then centring).
    EXPECT_NEAR ((float) CropInsideComponent::widthOf (area) / (float) CropInsideComponent::heightOf (area), 1.5f, 0.03f);
    // The display picture holds 1.5 picture pixels for each pixel of the area. The snapshot test
    // at the end relies on the same factor to find the picture pixel under a screen position.
    EXPECT_EQ (landscape.frame().getDisplayPicture().getWidth(), (int) ((float) CropInsideComponent::widthOf (area) * 1.5f));

    const auto whole = landscape.frame().getCropFractions();
    EXPECT_NEAR (whole.left, 0.0f, 1e-6f);
    EXPECT_NEAR (whole.top, 0.0f, 1e-6f);
    EXPECT_NEAR (whole.right, 1.0f, 1e-6f);
    EXPECT_NEAR (whole.bottom, 1.0f, 1e-6f);

    // A panel too small for the margins shows the picture at 85 percent of its fit, margins dropped.
    Panel tiny (300, 200, 120);
    const auto small = tiny.frame().getImageArea();
    ASSERT_FALSE (small.isEmpty());
    EXPECT_LE (small.right - small.left + 1.0f, (float) tiny.frame().getWidth());
}

TEST (CropInsideComponent, AspectModesGiveTheirRatioCentredWithinEightyPercent)
{
    struct Case { int mode; float ratio; };
    // Ratios are width over height, so mode 2 is upright and mode 3 lies flat. They do not turn
    // with the picture: an upright picture is expected to give the same ratio for the same mode.
    const Case cases[] = { { 1, 1.0f }, { 2, 2.0f / 3.0f }, { 3, 1.5f }, { 4, 0.75f }, { 5, 1.25f }, { 6, 1.777777f } };

    // Flat and upright pictures make the 80 percent limit fall on different axes. A square on 3000
    // x 2000 takes 0.8 of the height and about 0.533 of the width, and on 2000 x 3000 it is the
    // other way round.
    for (auto size : { juce::Point<int> (3000, 2000), juce::Point<int> (2000, 3000), juce::Point<int> (400, 300), juce::Point<int> (300, 400) })
    {
        Panel p (size.x, size.y);
        const auto area = p.frame().getImageArea();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y) + " mode " + juce::String (c.mode));
            p.frame().setAspectMode (c.mode);
            const auto frame = p.frame().getCropRect();
            const auto f = p.frame().getCropFractions();

            EXPECT_NEAR (widthOf (frame) / heightOf (frame), c.ratio, 0.03f);
            // The allowance of just over half a pixel leaves room for a centre that falls between
            // two pixels.
            EXPECT_NEAR ((frame.left + frame.right) / 2.0f, (area.left + area.right) / 2.0f, 0.51f);
            EXPECT_NEAR ((frame.top + frame.bottom) / 2.0f, (area.top + area.bottom) / 2.0f, 0.51f);
            // The frame touches 80 percent on one axis and stays within it on the other.
            EXPECT_NEAR (std::max (f.right - f.left, f.bottom - f.top), 0.8f, 1e-5f);
            EXPECT_LE (f.right - f.left, 0.8f + 1e-5f);
            EXPECT_LE (f.bottom - f.top, 0.8f + 1e-5f);
        }

        // "Custom" afterwards keeps the square; mode 0's own ratio is the area's, in float.
        p.frame().setAspectMode (1);
        const auto square = p.frame().getCropRect();
        p.frame().setAspectMode (0);
        EXPECT_EQ (p.frame().getCropRect(), square);
        EXPECT_NEAR (p.frame().aspectRatio(), (float) size.x / (float) size.y, 0.03f);
    }
}

TEST (CropInsideComponent, SquareOnAThreeByTwoPictureIsSquareAndEightyPercentHigh)
{
    Panel p (3000, 2000);
    p.panel.getAspectControl()->getButton (1)->triggerClick();
    // triggerClick only posts a message, so the mode does not change until the message loop has
    // run.
    WidgetTest::pumpMessages (30);

    ASSERT_EQ (p.frame().getAspectMode(), 1);
    const auto f = p.frame().getCropFractions();
    const auto frame = p.frame().getCropRect();
    EXPECT_NEAR (widthOf (frame), heightOf (frame), 1.0f);
    // A centred frame 0.8 high leaves 0.1 above and below. Across, a square takes 0.8 / 1.5, about
    // 0.533 of the width, so the height is the axis that reaches the limit.
    EXPECT_NEAR (f.top, 0.1f, 1e-5f);
    EXPECT_NEAR (f.bottom, 0.9f, 1e-5f);
}

TEST (CropInsideComponent, FractionsRoundTripAndOnePixelAreasStayFinite)
{
    Panel p (500, 280);
    // All four values and their margins differ, so edges that were swapped or mirrored on the way
    // would be noticed.
    const KwFloatRect r (0.125f, 0.2f, 0.7f, 0.95f);
    p.frame().setCropFractions (r);
    const auto back = p.frame().getCropFractions();
    EXPECT_NEAR (back.left, r.left, 1e-5f);
    EXPECT_NEAR (back.top, r.top, 1e-5f);
    EXPECT_NEAR (back.right, r.right, 1e-5f);
    EXPECT_NEAR (back.bottom, r.bottom, 1e-5f);

    // A one-pixel-wide picture: the area is one pixel wide, so that axis answers 0 and 1.
    for (auto size : { juce::Point<int> (1, 600), juce::Point<int> (600, 1), juce::Point<int> (1, 1) })
    {
        Panel thin (size.x, size.y);
        thin.frame().setAspectMode (1);
        thin.frame().setCropFractions ({ 0.2f, 0.2f, 0.8f, 0.8f });
        const auto f = thin.frame().getCropFractions();
        // A division by a zero span would show up here as infinity or NaN, and would then spoil
        // every later calculation with the fractions.
        EXPECT_TRUE (std::isfinite (f.left) && std::isfinite (f.top) && std::isfinite (f.right) && std::isfinite (f.bottom));
        EXPECT_LE (thin.frame().getImageArea().right, (float) thin.frame().getWidth());
    }

    // No picture: no area, nothing drawn, and finite fractions.
    Panel none (0, 0);
    EXPECT_TRUE (none.frame().getImageArea().isEmpty());
    const auto f = none.frame().getCropFractions();
    // Without an area the fractions stand for the whole picture, so a caller gets a usable
    // rectangle and not an empty one.
    EXPECT_EQ (f, KwFloatRect (0.0f, 0.0f, 1.0f, 1.0f));
    none.frame().setAspectMode (1);
    // Taking a snapshot runs the painting code, which has to cope with an empty area even after a
    // mode was chosen.
    EXPECT_FALSE (none.frame().createComponentSnapshot (none.frame().getLocalBounds()).isNull());
}

TEST (CropInsideComponent, CornerDragsStopTwentyPixelsShortAndFixedModesKeepTheirRatio)
{
    Panel p (400, 300);
    const auto area = p.frame().getImageArea();
    const auto start = p.frame().getCropRect();

    // Top-left dragged past the bottom-right corner stops 20 pixels before the opposite edges.
    p.drag (start.left, start.top, start.right + 50.0f, start.bottom + 50.0f);
    auto frame = p.frame().getCropRect();
    EXPECT_EQ (p.frame().getDragMode(), CropInsideComponent::topLeft);
    // The dragged edges give way and the opposite ones stay: with the right edge at 300, the left
    // would stop at 280.
    EXPECT_FLOAT_EQ (frame.right - frame.left, 20.0f);
    EXPECT_FLOAT_EQ (frame.bottom - frame.top, 20.0f);
    EXPECT_FLOAT_EQ (frame.right, start.right);
    EXPECT_FLOAT_EQ (frame.bottom, start.bottom);

    // In every fixed mode a corner drag keeps the ratio, the opposite corner and the area.
    for (int mode = 1; mode <= 6; ++mode)
    {
        SCOPED_TRACE (mode);
        // Choosing a mode lays out a new centred frame, so the drags of the previous mode do not
        // carry over into this one.
        p.frame().setAspectMode (mode);
        const float q = p.frame().aspectRatio();
        const auto before = p.frame().getCropRect();
        // The point to press for the bottom-right corner, worked out with the component's own
        // width and height. The drag mode checked below confirms that the press was taken as that
        // corner.
        const float r = before.left + (float) CropInsideComponent::widthOf (before) - 1.0f;
        const float b = before.top + (float) CropInsideComponent::heightOf (before) - 1.0f;

        // The pointer goes far to the right but only 7 pixels down, a point that does not fit the
        // ratio. The frame therefore has to choose a size that keeps the ratio and still stays
        // inside the area.
        p.drag (r, b, area.right + 100.0f, b + 7.0f);
        frame = p.frame().getCropRect();
        EXPECT_EQ (p.frame().getDragMode(), CropInsideComponent::bottomRight);
        EXPECT_NEAR (widthOf (frame) / heightOf (frame), q, 0.001f);
        EXPECT_FLOAT_EQ (frame.left, before.left);
        EXPECT_FLOAT_EQ (frame.top, before.top);
        EXPECT_LE (frame.right, area.right + 1.0f);
        EXPECT_LE (frame.bottom, area.bottom + 1.0f);

        // This drag starts from the frame the first one left, so the corner that must hold still
        // is the new right edge and not the one in before.
        p.drag (frame.left, frame.top, area.left - 80.0f, area.top - 80.0f);
        const auto grown = p.frame().getCropRect();
        EXPECT_EQ (p.frame().getDragMode(), CropInsideComponent::topLeft);
        EXPECT_NEAR (widthOf (grown) / heightOf (grown), q, 0.001f);
        EXPECT_FLOAT_EQ (grown.right, frame.right);
        EXPECT_GE (grown.left, area.left);
        EXPECT_GE (grown.top, area.top);
    }
}

TEST (CropInsideComponent, MovingAgainstAnEdgeStopsThereWhileTheOtherAxisFollows)
{
    Panel p (400, 300);
    const auto area = p.frame().getImageArea();
    p.frame().setCropFractions ({ 0.3f, 0.3f, 0.6f, 0.6f });
    const auto before = p.frame().getCropRect();
    const float cx = (before.left + before.right) / 2.0f, cy = (before.top + before.bottom) / 2.0f;

    // 500 pixels to the left is more than the whole frame component is wide, while 10 down fits
    // easily. Each axis is limited by itself: x stops at the area's edge and y still moves by the
    // full 10, with the size unchanged.
    p.drag (cx, cy, cx - 500.0f, cy + 10.0f);
    const auto after = p.frame().getCropRect();
    EXPECT_EQ (p.frame().getDragMode(), CropInsideComponent::move);
    EXPECT_FLOAT_EQ (after.left, area.left);
    EXPECT_FLOAT_EQ (after.top, before.top + 10.0f);
    EXPECT_FLOAT_EQ (after.right - after.left, before.right - before.left);

    // A press outside the frame grabs nothing and a drag then changes nothing.
    p.drag (area.right - 2.0f, area.bottom - 2.0f, area.right - 40.0f, area.bottom - 40.0f);
    EXPECT_EQ (p.frame().getDragMode(), CropInsideComponent::none);
    EXPECT_EQ (p.frame().getCropRect(), after);
}

TEST (CropController, ControlsStateApplyAndEscape)
{
    Panel p (600, 400);
    auto& panel = p.panel;
    ASSERT_NE (panel.getApplyButton(), nullptr);
    EXPECT_EQ (panel.getApplyButton()->getName(), "applyButton");
    EXPECT_EQ (panel.getAspectControl()->getNumSegments(), 2);
    EXPECT_EQ (panel.getAspectControl()->getButton (1)->getTitleLabel().getText(), "Square");
    // The frame leaves 4 pixels on each side, 27 above and 79 below, which gives 412 x 314 here.
    EXPECT_EQ (panel.getFrame()->getBounds(), juce::Rectangle<int> (4, 27, 420 - 8, 420 - 106));

    panel.setCropState ({ 0.1f, 0.2f, 0.6f, 0.7f }, 1);
    // The mode comes back through this argument. It starts at -1, which is no mode, so a call that
    // left it untouched would be noticed.
    int mode = -1;
    const auto state = panel.getCropState (mode);
    EXPECT_EQ (mode, 1);
    // Setting the state also moves the selected segment, which keeps the buttons in step with the
    // frame.
    EXPECT_EQ (panel.getAspectControl()->getSelectedIndex(), 1);
    EXPECT_NEAR (state.left, 0.1f, 1e-5f);
    EXPECT_NEAR (state.bottom, 0.7f, 1e-5f);

    panel.getApplyButton()->triggerClick();
    WidgetTest::pumpMessages (30);
    EXPECT_EQ (p.receiver.names, juce::StringArray ("applyButton"));

    // Escape with control held is not consumed; plain Escape leaves the parent and reports later.
    juce::Component parent;
    parent.addAndMakeVisible (panel);
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (panel.getParentComponent(), nullptr);
    // The panel has left its parent by now, but the cancel report is still waiting as a message,
    // so the receiver holds only the earlier click.
    EXPECT_EQ (p.receiver.names.size(), 1);
    WidgetTest::pumpMessages (30);
    EXPECT_EQ (p.receiver.names, juce::StringArray ("applyButton", "cropCancel"));
}

// Without a question of its owner's, "Crop Image?" is asked in the program's question box, in the
// program's own modal loop: Return crops, Escape cancels.
TEST (CropController, ApplyAsksInTheProgramsQuestionBox)
{
    StandInScreen screen;

    for (const bool ok : { true, false })
    {
        SCOPED_TRACE (ok);
        Panel p (600, 400);
        int cancelled = 0;
        p.panel.confirmBeforeApply = true;
        p.panel.onConfirmCancelled = [&cancelled] { ++cancelled; };

        // The answer has to be arranged before the click, because the question runs in a modal
        // loop and this code gets no turn while it is open.
        const auto seen = QuestionBoxAnswer::pressKey (juce::KeyPress (ok ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
        p.panel.getApplyButton()->triggerClick();
        // Waiting for the key alone is not enough. The outcome, either a name at the receiver or a
        // counted cancel, must have arrived as well before the checks below mean anything.
        ASSERT_TRUE (WidgetTest::pumpUntil ([&] { return seen->answered && (cancelled > 0 || ! p.receiver.names.isEmpty()); }, 30000));
        EXPECT_EQ (seen->title, "Crop Image?");
        EXPECT_EQ (seen->returnButton, "OK");
        EXPECT_EQ (p.receiver.names, ok ? juce::StringArray ("applyButton") : juce::StringArray());
        EXPECT_EQ (cancelled, ok ? 0 : 1);
    }
}

TEST (CropController, EscapeMessageForADeletedPanelReportsNothing)
{
    RecordingReceiver receiver;
    {
        Panel p (200, 100);
        // The helper's own recorder is destroyed together with the panel, so one from the outer
        // scope takes its place and can still show a report that comes too late.
        p.panel.receiver = &receiver;
        EXPECT_TRUE (p.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    }
    // The message posted by Escape is delivered only here, when the panel no longer exists.
    WidgetTest::pumpMessages (30);
    EXPECT_TRUE (receiver.names.isEmpty());
}

TEST (CropController, SnapshotOverTheCanvasShowsTheFrameBrightAndTheRestVeiled)
{
    WidgetTest::FakeController controller;
    auto& workspace = controller.workspace;
    workspace.setSize (900, 700);

    GenericAppDocument canvas;
    workspace.addAndMakeVisible (canvas);
    canvas.setBounds (workspace.getLocalBounds());
    canvas.setImage (TestPictures::makePhotoLike (900, 600, 3));

    Panel p (900, 600, 420);
    p.panel.setCropState ({ 0.2f, 0.25f, 0.7f, 0.8f }, 0);
    KwCallOutBox box (p.panel, { 300, 0, 50, 30 }, &workspace, false);

    const auto snapshot = workspace.createComponentSnapshot (workspace.getLocalBounds());
    const auto file = WidgetTest::writeSnapshot (snapshot, "CropPanelOverCanvas.png");
    EXPECT_TRUE (file.existsAsFile());

    // Inside the frame the picture is drawn plainly; outside it the same place is veiled darker.
    const auto frameImage = p.panel.createComponentSnapshot (p.panel.getLocalBounds());
    const auto origin = p.panel.getFrame()->getPosition();
    const auto crop = p.frame().getCropRect();
    const auto area = p.frame().getImageArea();
    const int inX = origin.x + (int) ((crop.left + crop.right) / 2.0f);
    const int inY = origin.y + (int) ((crop.top + crop.bottom) / 2.0f);
    // Three pixels in from the area's bottom-left corner lies on the picture but outside the crop,
    // which starts at 0.2 from the left and ends at 0.8 of the height.
    const int outX = origin.x + (int) (area.left + 3.0f);
    const int outY = origin.y + (int) (area.bottom - 3.0f);
    const auto inside = WidgetTest::pixel (frameImage, inX, inY);
    const auto outside = WidgetTest::pixel (frameImage, outX, outY);
    const auto picturePixel = [&] (int x, int y)
    {
        const auto& shown = p.frame().getDisplayPicture();
        // Going from the panel to the picture removes the frame's position, then the area's, and
        // scales by 1.5: a point 100 pixels right of the area's left edge reads column 150.
        return shown.getPixelAt ((int) (((float) (x - origin.x) - area.left) * 1.5f), (int) (((float) (y - origin.y) - area.top) * 1.5f));
    };
    EXPECT_NEAR (inside.getBrightness(), picturePixel (inX, inY).getBrightness(), 0.08f);
    // The added 0.02 matters for dark pixels. On pure black 85 percent is still 0, and a strict
    // comparison could not succeed without it.
    EXPECT_LT (outside.getBrightness(), picturePixel (outX, outY).getBrightness() * 0.85f + 0.02f);

    // The frame's white edge runs along its top.
    const auto edge = WidgetTest::pixel (frameImage, inX, origin.y + (int) crop.top);
    EXPECT_GT (edge.getBrightness(), 0.9f);

    // The workspace outlives both locals, so they are taken out of it before they are destroyed.
    workspace.removeChildComponent (&box);
    workspace.removeChildComponent (&canvas);
}
