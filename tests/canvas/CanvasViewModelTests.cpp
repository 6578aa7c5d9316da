/*
 * Pins down the arithmetic that maps picture pixels to view pixels, where a view position is the
 * picture position times the zoom plus the offset. The tests set the view and picture sizes, then
 * zoom, pan, fit or resize and compare zoom and offset with worked values. Animated changes run on
 * a replaced clock, so time moves only when a test advances it, and the view follows on the next
 * tick.
 */
#include "canvas/CanvasViewModel.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace
{
    CanvasViewModel makeView (int viewW, int viewH, int picW, int picH)
    {
        CanvasViewModel view;
        view.setViewSize (viewW, viewH);
        view.setPictureSize (picW, picH);
        return view;
    }
}

TEST (CanvasViewModel, ZoomInAndOutFollowTheStepTables)
{
    // A zoom between steps goes to the next higher one, 0.6 to 0.75, and 8.0 stays where it is.
    // The steps are exact in binary, so plain equality works.
    const struct { float from, in; } ins[] = { { 0.1f, 0.125f }, { 0.6f, 0.75f }, { 0.75f, 1.0f }, { 8.0f, 8.0f },
                                               { 0.125f, 0.25f }, { 1.0f, 2.0f }, { 3.9f, 4.0f }, { 4.0f, 8.0f } };
    for (auto c : ins)
        EXPECT_EQ (CanvasViewModel::zoomInStep (c.from), c.in) << c.from;

    // Stepping out has a 16.0 stop that stepping in does not reach from 8.0, so 20.0 drops to 16.0
    // and 16.0 to 8.0.
    const struct { float from, out; } outs[] = { { 20.0f, 16.0f }, { 1.5f, 1.0f }, { 0.2f, 0.125f },
                                                 { 0.25f, 0.125f }, { 1.0f, 0.75f }, { 16.0f, 8.0f } };
    for (auto c : outs)
        EXPECT_EQ (CanvasViewModel::zoomOutStep (c.from), c.out) << c.from;
}

TEST (CanvasViewModel, ZoomKeepsThePicturePointAtTheViewCentre)
{
    auto view = makeView (800, 600, 1501, 1000);
    view.setView (0.6f, 37.0f, -12.0f);

    // Inverts the mapping for the middle of the 800 x 600 view. At the start it gives (400 - 37) /
    // 0.6 = 605 and (300 + 12) / 0.6 = 520.
    auto centrePoint = [&view]
    {
        return std::make_pair ((400.0f - view.getOffsetX()) / view.getZoom(), (300.0f - view.getOffsetY()) / view.getZoom());
    };

    const auto before = centrePoint();
    view.zoomIn();
    EXPECT_EQ (view.getZoom(), 0.75f);
    EXPECT_NEAR (centrePoint().first, before.first, 1e-3);
    EXPECT_NEAR (centrePoint().second, before.second, 1e-3);

    view.zoomOut();
    view.zoomOut();
    EXPECT_EQ (view.getZoom(), 0.25f);
    EXPECT_NEAR (centrePoint().first, before.first, 1e-3);
    EXPECT_NEAR (centrePoint().second, before.second, 1e-3);
}

TEST (CanvasViewModel, PanByKeeps45PixelsOfThePictureInside)
{
    auto view = makeView (800, 600, 400, 300);
    view.setView (1.0f, 100.0f, 100.0f);

    view.panBy (1.0e6f, 0.0f);
    EXPECT_EQ (view.getOffsetX(), 800.0f - 45.0f);

    view.panBy (-1.0e6f, -1.0e6f);
    // With the picture 400 wide at zoom 1, its right edge then sits at -355 + 400 = 45.
    EXPECT_EQ (view.getOffsetX(), 45.0f - 400.0f);
    EXPECT_EQ (view.getOffsetY(), 45.0f - 300.0f);

    view.setView (1.0f, 100.0f, 100.0f);
    view.panBy (-30.0f, 25.0f);
    EXPECT_EQ (view.getOffsetX(), 70.0f);
    EXPECT_EQ (view.getOffsetY(), 125.0f);
}

TEST (CanvasViewModel, SetZoomAroundSnapsAndLimitsButZoomInDoesNotLimit)
{
    auto view = makeView (800, 600, 400, 300);
    view.setView (1.0f, 2000.0f, 0.0f);
    view.zoomIn();
    // setView accepts 2000 as given, and zoomIn leaves the offset beyond 755.
    EXPECT_GT (view.getOffsetX(), 800.0f - 45.0f);

    view.setView (1.0f, 2000.0f, 0.0f);
    view.setZoomAround (3.0f, false);
    // 3.0 is not a step, so it snaps to 4.0, and the offset is pulled back to 755.
    EXPECT_EQ (view.getZoom(), 4.0f);
    EXPECT_EQ (view.getOffsetX(), 800.0f - 45.0f);
}

TEST (CanvasViewModel, FitCentresTheWorkingPicture)
{
    auto view = makeView (800, 600, 1501, 1000);
    ASSERT_TRUE (view.fitInWindow (false));

    // Width decides here: 760 / 1501 is about 0.506, below the height's 570 / 1000 = 0.57. The
    // scaled width is 760, leaving 20 on each side.
    const float fit = 800.0f * 0.95f / 1501.0f;
    EXPECT_FLOAT_EQ (view.getZoom(), fit);
    EXPECT_FLOAT_EQ (view.getOffsetX(), (800.0f - 1501.0f * fit) / 2.0f);
    EXPECT_FLOAT_EQ (view.getOffsetY(), (600.0f - 1000.0f * fit) / 2.0f);
    EXPECT_NEAR (view.getOffsetX(), 20.0f, 1e-3);
}

TEST (CanvasViewModel, FitWithoutAreaOrPictureChangesNothing)
{
    for (auto sizes : { std::make_pair (0, 0), std::make_pair (800, 0) })
    {
        auto view = makeView (sizes.first, sizes.second, 1501, 1000);
        EXPECT_FALSE (view.fitInWindow (false));
        EXPECT_FALSE (view.fitInWindow (true));
        EXPECT_EQ (view.getZoom(), 1.0f);
        // A division by a zero size would show up here as an infinite or NaN offset.
        EXPECT_TRUE (std::isfinite (view.getOffsetX()) && std::isfinite (view.getOffsetY()));
    }

    auto empty = makeView (800, 600, 0, 0);
    EXPECT_FALSE (empty.fitInWindow (false));
}

TEST (CanvasViewModel, ResizeKeepsThePictureAroundTheCentre)
{
    auto view = makeView (800, 600, 100, 100);
    view.setView (1.0f, 10.0f, 20.0f);
    view.setViewSize (1000, 500);
    // Offsets move by half the change in size: 10 + (1000 - 800) / 2 = 110 and 20 + (500 - 600) /
    // 2 = -30.
    EXPECT_EQ (view.getOffsetX(), 110.0f);
    EXPECT_EQ (view.getOffsetY(), -30.0f);
}

TEST (CanvasViewModel, AFittedPictureStaysFittedWhenTheViewChangesSize)
{
    // The window shrinks, the panels slide away (Tab), the window grows again.
    auto view = makeView (800, 600, 1501, 1000);
    ASSERT_TRUE (view.fitInWindow (false));
    ASSERT_TRUE (view.isFitted());

    for (auto size : { juce::Point<int> (500, 400), juce::Point<int> (1200, 700), juce::Point<int> (1180, 690), juce::Point<int> (300, 900) })
    {
        view.setViewSize (size.x, size.y);
        EXPECT_TRUE (view.isFitted()) << size.x << " x " << size.y;
        // The tighter side wins: 500 x 400 is bound by width (0.316 against 0.38), 1200 x 700 by
        // height (0.665 against 0.76).
        EXPECT_FLOAT_EQ (view.getZoom(), std::min ((float) size.x * 0.95f / 1501.0f, (float) size.y * 0.95f / 1000.0f));

        // The whole picture is inside the view.
        EXPECT_GE (view.getOffsetX(), 0.0f);
        EXPECT_GE (view.getOffsetY(), 0.0f);
        EXPECT_LE (view.getOffsetX() + 1501.0f * view.getZoom(), (float) size.x + 0.01f);
        EXPECT_LE (view.getOffsetY() + 1000.0f * view.getZoom(), (float) size.y + 0.01f);
    }

    // A view the user zoomed or moved keeps its zoom and its place around the centre.
    view.zoomIn();
    const float zoom = view.getZoom();
    EXPECT_FALSE (view.isFitted());
    // Refitting would give 380 / 1501, about 0.253, so an unchanged zoom shows that the fit was
    // dropped.
    view.setViewSize (400, 800);
    EXPECT_EQ (view.getZoom(), zoom);
}

TEST (CanvasViewModel, FitAnimationTakes400msAndLandsExactly)
{
    std::uint32_t now = 5000;
    auto view = makeView (800, 600, 1501, 1000);
    view.setClock ([&now] { return now; });
    view.setView (2.0f, -300.0f, -100.0f);

    ASSERT_TRUE (view.fitInWindow (true));
    EXPECT_TRUE (view.tickAnimation());          // first tick fixes the start: no movement yet
    EXPECT_EQ (view.getZoom(), 2.0f);

    now += 200;
    EXPECT_TRUE (view.tickAnimation());
    EXPECT_GT (view.getZoom(), 0.5f);
    EXPECT_LT (view.getZoom(), 2.0f);
    EXPECT_EQ (view.getOffsetX(), std::trunc (view.getOffsetX()));

    now += 199;
    EXPECT_TRUE (view.tickAnimation());

    now += 1;
    EXPECT_FALSE (view.tickAnimation());
    EXPECT_FALSE (view.isAnimating());

    const float fit = 800.0f * 0.95f / 1501.0f;
    EXPECT_EQ (view.getZoom(), fit);
    // The animated end drops the fraction, so y lands on 46, where the immediate fit keeps about
    // 46.8.
    EXPECT_EQ (view.getOffsetX(), (float) (int) ((800.0f - 1501.0f * fit) / 2.0f));
    EXPECT_EQ (view.getOffsetY(), (float) (int) ((600.0f - 1000.0f * fit) / 2.0f));
}

TEST (CanvasViewModel, AnimatedZoomToBringsTheClickedPointTowardsTheCentre)
{
    std::uint32_t now = 0;
    auto view = makeView (800, 600, 1000, 1000);
    view.setClock ([&now] { return now; });
    view.setView (0.5f, 150.0f, 50.0f);

    // Picture point under (600, 300) is (900, 500); it ends at centre + half its zoomed distance.
    view.zoomTo (1.0f, 600.0f, 300.0f, true);
    view.tickAnimation();
    now += 400;
    view.tickAnimation();

    EXPECT_EQ (view.getZoom(), 1.0f);
    // The point is 400 picture pixels right of the centre, so at zoom 1 keeping the centre would
    // put it at 800; half that distance gives 600, an offset of -300.
    EXPECT_EQ (900.0f * 1.0f + view.getOffsetX(), 400.0f + (600.0f - 400.0f) / 0.5f * 0.5f);
}
