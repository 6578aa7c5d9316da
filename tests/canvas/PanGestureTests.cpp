/*
 * Tests the hand tool's gesture logic against a real view model, with no canvas component and no
 * real time. Each test sets a known zoom and offset, feeds the gesture lists of pointer records as
 * press, drag and release, and reads both the calls that reached the target and the view that came
 * out of them. The gesture keeps state between calls, so a press must come before its drags, and a
 * fresh gesture is used where old state would disturb the case.
 */
#include "canvas/CanvasViewModel.h"
#include "canvas/PanGesture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    /** The canvas's view operations over a plain model with a fake clock. */
    class ModelTarget : public PanGestureTarget
    {
    public:
        ModelTarget (int viewW, int viewH, int picW, int picH)
        {
            view.setViewSize (viewW, viewH);
            view.setPictureSize (picW, picH);
            // The clock captures this object, so a target must stay where it was built and not be
            // copied or moved.
            view.setClock ([this] { return now; });
        }

        float getZoom() const override { return view.getZoom(); }
        int getViewWidth() const override { return view.getViewWidth(); }
        int getViewHeight() const override { return view.getViewHeight(); }
        int getPictureWidth() const override { return view.getPictureWidth(); }
        int getPictureHeight() const override { return view.getPictureHeight(); }
        void panBy (float dx, float dy) override { ++pans; view.panBy (dx, dy); }
        // Keeps the zoom as the gesture asked for it, before the model snaps it to a step, so that
        // the two can be checked apart.
        void setZoomAround (float z, bool animate) override { lastRequestedZoom = z; view.setZoomAround (z, animate); }
        void zoomTo (float z, float x, float y, bool animate) override { ++zoomTos; view.zoomTo (z, x, y, animate); }
        void fitInWindow (bool animate) override { ++fits; view.fitInWindow (animate); }

        /** Runs a started animation to its end on the fake clock. */
        void finishAnimation()
        {
            // The animation runs on the fake clock, so time has to be moved on by hand, or the
            // loop would see the same moment again and again.
            while (view.tickAnimation())
                now += 30;
        }

        CanvasViewModel view;
        std::uint32_t now = 1000;
        int pans = 0, zoomTos = 0, fits = 0;
        float lastRequestedZoom = 0.0f;
    };

    PointerRecord pointer (int index, juce::Point<int> pos, juce::Point<int> press, int clicks = 1)
    {
        // The fields not named here, such as pressure and modifiers, keep the record's defaults.
        return { index, pos.toFloat(), press.toFloat(), clicks };
    }

    /** A press at p, drags to each point in turn, no release. */
    void pressAndDrag (PanGesture& gesture, ModelTarget& target, juce::Point<int> p, std::initializer_list<juce::Point<int>> drags)
    {
        std::vector<PointerRecord> down { pointer (0, p, p) };
        gesture.mouseDown (target, down, down[0]);

        for (auto d : drags)
        {
            // The press point stays p in every drag, since the threshold is measured from there
            // and not from the previous point.
            down[0] = pointer (0, d, p);
            gesture.mouseDrag (target, down, down[0]);
        }
    }
}

TEST (PanGesture, DragThresholdIsNinePixels)
{
    ModelTarget target (800, 600, 400, 300);
    target.view.setView (1.0f, 100.0f, 100.0f);
    PanGesture gesture;

    // 8 pixels is one short of the threshold, so nothing moves and no drag has begun.
    pressAndDrag (gesture, target, { 200, 200 }, { { 208, 200 } });
    EXPECT_EQ (target.pans, 0);
    EXPECT_EQ (target.view.getOffsetX(), 100.0f);
    EXPECT_FALSE (gesture.isDragging());

    // 9 pixels from the press: the picture follows by the whole movement since the last point.
    PanGesture second;
    // The first drag pans by 9 and the second by (3, -5), 12 and -5 in all, which takes the offset
    // from (100, 100) to (112, 95). The 9 pixels spent on reaching the threshold are not lost.
    pressAndDrag (second, target, { 200, 200 }, { { 209, 200 }, { 212, 195 } });
    EXPECT_EQ (target.pans, 2);
    EXPECT_EQ (target.view.getOffsetX(), 112.0f);
    EXPECT_EQ (target.view.getOffsetY(), 95.0f);

    // Once under way, a drag back within the threshold still pans.
    std::vector<PointerRecord> down { pointer (0, { 201, 200 }, { 200, 200 }) };
    second.mouseDrag (target, down, down[0]);
    // The movement is counted from the last point, x = 212: 201 - 212 = -11, and 112 - 11 = 101.
    EXPECT_EQ (target.view.getOffsetX(), 101.0f);
}

TEST (PanGesture, ClicksFitOnlyBelowTheClickFit)
{
    // fit = min(800 x 0.85 / 400, 600 x 0.85 / 300) = 1.7
    const struct { float zoom; bool fits; } cases[] = { { 0.5f, true }, { 1.69f, true }, { 1.75f, false }, { 3.0f, false } };

    for (auto c : cases)
    {
        ModelTarget target (800, 600, 400, 300);
        target.view.setView (c.zoom, 10.0f, 10.0f);
        PanGesture gesture;
        std::vector<PointerRecord> down { pointer (0, { 300, 300 }, { 300, 300 }) };
        // A press and a release at the same point, with no drag between them, make a click.
        gesture.mouseDown (target, down, down[0]);
        gesture.mouseUp (target, down, down[0]);
        EXPECT_EQ (target.fits, c.fits ? 1 : 0) << c.zoom;

        if (c.fits)
        {
            target.finishAnimation();
            // The fit fills 95% of the view and gives 1.9, while the click test compares with 85%,
            // which is 1.7. A fitted picture is thus already above the limit, and another click
            // does not fit it again.
            EXPECT_FLOAT_EQ (target.view.getZoom(), 800.0f * 0.95f / 400.0f);
        }

        // The release clears the last point, so the next press does not start from an old
        // position.
        EXPECT_FALSE (gesture.hasLastPoint());
    }
}

TEST (PanGesture, DoubleClickTogglesBetweenFitAndTwiceTheFit)
{
    const float clickFit = 1.7f;
    // Only a zoom close to the click fit of 1.7 goes to twice the fit. 1.65 and 1.75 do, while 1.9
    // is already too far away and is fitted, as are 0.5 and 4.
    const struct { float zoom; bool fits; } cases[] = { { 0.5f, true }, { clickFit + 0.05f, false }, { clickFit - 0.05f, false },
                                                        { clickFit + 0.2f, true }, { 4.0f, true } };

    for (auto c : cases)
    {
        ModelTarget target (800, 600, 400, 300);
        target.view.setView (c.zoom, 10.0f, 10.0f);
        PanGesture gesture;
        // The click count of 2 is in the record from the press on, and the same record is used for
        // the release.
        std::vector<PointerRecord> down { pointer (0, { 300, 250 }, { 300, 250 }, 2) };
        gesture.mouseDown (target, down, down[0]);
        gesture.mouseUp (target, down, down[0]);
        target.finishAnimation();

        EXPECT_EQ (target.fits, c.fits ? 1 : 0) << c.zoom;
        EXPECT_EQ (target.zoomTos, c.fits ? 0 : 1) << c.zoom;
        // Twice the fit is 3.4 and is reached exactly: this zoom is not snapped to a step as the
        // pinch's is.
        EXPECT_FLOAT_EQ (target.view.getZoom(), c.fits ? 800.0f * 0.95f / 400.0f : 2.0f * clickFit) << c.zoom;
    }
}

TEST (PanGesture, PinchZoomsWithinItsLimits)
{
    // Fingers pressed 100 px apart at zoom 1; they move apart or together to the given distance.
    const struct { int distance; float requested; float snapped; } cases[] = {
        { 150, 1.5f, 2.0f },      // 1.5 snaps up to the canvas's step
        { 400, 3.0f, 4.0f },      // 4x would exceed 3: asks for 3, which the canvas snaps to 4
        { 5, 0.125f, 0.25f },     // never below 0.125
    };

    for (auto c : cases)
    {
        ModelTarget target (800, 600, 400, 300);
        target.view.setView (1.0f, 200.0f, 150.0f);
        PanGesture gesture;
        std::vector<PointerRecord> down { pointer (0, { 300, 300 }, { 300, 300 }), pointer (1, { 400, 300 }, { 400, 300 }) };
        gesture.mouseDown (target, down, down[1]);
        // The distance is taken when the second finger goes down, and the zoom is scaled by the
        // new distance over this one.
        EXPECT_FLOAT_EQ (gesture.getFingerDistance(), 100.0f);

        down[0] = pointer (0, { 350 - c.distance / 2, 300 }, { 300, 300 });
        // The second finger is placed from the first, so the distance is exact for odd numbers
        // too: 5 / 2 is 2, which gives 348 and 353.
        down[1] = pointer (1, { 350 - c.distance / 2 + c.distance, 300 }, { 400, 300 });
        gesture.mouseDrag (target, down, down[0]);

        // For a distance of 5 the ratio is 5 / 100 = 0.05, which is raised to 0.125 before the
        // request is made.
        EXPECT_FLOAT_EQ (target.lastRequestedZoom, c.requested) << c.distance;
        EXPECT_EQ (target.view.getZoom(), c.snapped) << c.distance;
    }
}

TEST (PanGesture, PinchFromOnePointOrFromTheSecondFingerDoesNothing)
{
    ModelTarget target (800, 600, 400, 300);
    target.view.setView (1.0f, 200.0f, 150.0f);
    PanGesture gesture;

    // Both presses at one point: no distance to scale by (a division by zero before).
    std::vector<PointerRecord> down { pointer (0, { 300, 300 }, { 300, 300 }), pointer (1, { 300, 300 }, { 300, 300 }) };
    // The starting distance is 0 here. Moving the fingers apart afterwards must not start a zoom,
    // and must not turn into a pan either.
    gesture.mouseDown (target, down, down[1]);
    down[0].position = { 250, 300 };
    down[1].position = { 350, 300 };
    gesture.mouseDrag (target, down, down[0]);
    EXPECT_EQ (target.view.getZoom(), 1.0f);
    EXPECT_TRUE (std::isfinite (target.view.getOffsetX()));
    EXPECT_EQ (target.pans, 0);

    // Events from pointer 1 do not drive the pinch.
    PanGesture other;
    down = { pointer (0, { 300, 300 }, { 300, 300 }), pointer (1, { 400, 300 }, { 400, 300 }) };
    other.mouseDown (target, down, down[1]);
    down[1].position = { 600, 300 };
    // The fingers are now 300 pixels apart, which would ask for zoom 3, but the pinch acts only on
    // events from pointer 0.
    other.mouseDrag (target, down, down[1]);
    EXPECT_EQ (target.view.getZoom(), 1.0f);
}
