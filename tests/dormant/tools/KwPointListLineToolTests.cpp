/*
 * Follows KwPointListLineTool from press to release and checks what the owner receives: a single
 * point for a click, or a list of points for a drag. While drawing, the tool stores points in
 * picture coordinates one pixel apart, and on release it passes on a line resampled to wider
 * steps. Progress shows either through the tool's own overlay or, with renderWhileDrawing, through
 * render requests to the controller.
 */
#include "OverlaySnapshot.h"

#include "dormant/tools/KwPointListLineTool.h"
#include "support/FakeToolCanvas.h"
#include "support/RecordingLayerCallback.h"

#include <gtest/gtest.h>

namespace
{
    // Both callbacks append to the same flags list, so an index there matches clicks or lines only
    // while a test produces one kind of result.
    struct Owner : public KwPointListLineToolCallback
    {
        std::vector<KwStrokePoint> clicks;
        std::vector<std::vector<KwStrokePoint>> lines;
        std::vector<bool> flags;

        void pointClicked (const KwStrokePoint& p, bool flag) override { clicks.push_back (p); flags.push_back (flag); }
        void lineDrawn (const std::vector<KwStrokePoint>& points, bool flag) override { lines.push_back (points); flags.push_back (flag); }
    };

    struct LineFixture : public testing::Test
    {
        FakeToolCanvas canvas { 400, 300 };
        Owner owner;
        KwPointListLineTool tool { "lineTool", {}, {}, {} };

        LineFixture()
        {
            canvas.viewWidth = 400;
            canvas.viewHeight = 300;
            tool.callback = &owner;
            tool.setCanvas (&canvas);
        }
    };
}

TEST_F (LineFixture, AClickDeliversOnlyTheReleasePoint)
{
    tool.ownerFlag = true;
    canvas.click (tool, { 12.0f, 34.0f });
    ASSERT_EQ (owner.clicks.size(), 1u);
    EXPECT_EQ (owner.clicks[0], KwStrokePoint (12.0f, 34.0f));
    EXPECT_TRUE (owner.lines.empty());
    EXPECT_TRUE (owner.flags[0]) << "the owner flag travels unchanged";
}

TEST_F (LineFixture, ADragAppendsOnePointAPicturePixelAndShortMovesStillRepaint)
{
    canvas.zoom = 2.0f;
    auto e = PointerRecord::at ({ 20.0f, 20.0f });
    canvas.down (tool, e);
    // Drops what the press logged, so the repaint counts below belong to the drags alone.
    canvas.clearLogs();

    canvas.drag (tool, e.movedTo ({ 91.0f, 20.0f }));    // 35.5 picture pixels
    // The press is at 20 / 2 = 10 and the drag ends at 91 / 2 = 45.5. One starting point and 35
    // whole steps make 36 points, the last at x = 45.
    ASSERT_EQ (tool.getPoints().size(), 36u);
    for (size_t i = 1; i < tool.getPoints().size(); ++i)
        EXPECT_FLOAT_EQ (tool.getPoints()[i].x - tool.getPoints()[i - 1].x, 1.0f);
    EXPECT_FLOAT_EQ (tool.getCurrentPoint().x, 45.5f) << "the current point jumps to the pointer";
    ASSERT_EQ (canvas.repaints.size(), 1u);
    EXPECT_EQ (canvas.repaints[0], juce::Rectangle<int>::leftTopRightBottom (10, 10, 101, 31));

    // The pointer is now at 46, a full pixel from the last stored point at 45 but half a pixel
    // from the current point at 45.5. No point is added, so the step is measured from the current
    // point.
    canvas.drag (tool, e.movedTo ({ 92.0f, 20.0f }));    // half a picture pixel
    EXPECT_EQ (tool.getPoints().size(), 36u);
    EXPECT_EQ (canvas.repaints.size(), 2u);
}

TEST_F (LineFixture, TheReleaseHandsTheLineResampledToTenPixels)
{
    canvas.stroke (tool, { 50.0f, 100.0f }, { { 70.0f, 100.0f }, { 110.0f, 100.0f }, { 150.0f, 100.0f } });
    ASSERT_EQ (owner.lines.size(), 1u);
    EXPECT_TRUE (owner.clicks.empty());

    const auto& line = owner.lines[0];
    // The line is 100 pixels long, which gives ten steps of 10 and, with both ends, 11 points. The
    // uneven spacing of the drags must not show in the result.
    ASSERT_EQ (line.size(), 11u);
    for (size_t i = 0; i < line.size(); ++i)
    {
        EXPECT_NEAR (line[i].x, 50.0f + 10.0f * (float) i, 0.01f);
        EXPECT_FLOAT_EQ (line[i].y, 100.0f);
    }

    EXPECT_EQ (tool.getBounds(), KwFloatRect (50.0f, 100.0f, 150.0f, 100.0f));
}

TEST_F (LineFixture, RenderWhileDrawingAsksTheControllerInsteadOfRepainting)
{
    RecordingLayerCallback controller;
    tool.setController (&controller);
    tool.renderWhileDrawing = true;
    canvas.stroke (tool, { 10.0f, 10.0f }, { { 30.0f, 15.0f } });
    // The press asks for an area that is just its own point, and the drag for one from the first
    // point to the new one. The release adds no further request.
    EXPECT_EQ (controller.calls, juce::StringArray ({ "render 10 10 10 10", "render 10 10 30 15" }));
    EXPECT_EQ (canvas.wholeRepaints, 0);
    EXPECT_TRUE (canvas.repaints.empty());
    EXPECT_TRUE (paintOverlaySnapshot (tool).getPixelAt (20, 12).getBrightness() == 0.0f);
}

TEST_F (LineFixture, TheOverlayShowsTheLineAndItsEndsWhileDrawing)
{
    auto e = PointerRecord::at ({ 50.0f, 100.0f });
    canvas.down (tool, e);
    canvas.drag (tool, e.movedTo ({ 150.0f, 100.0f }));
    // Painting between the two drags makes the next paint start from a trail that has already been
    // shown once. The later image must still contain this part as well as the new one.
    paintOverlaySnapshot (tool);                          // the first part of the trail
    canvas.drag (tool, e.movedTo ({ 150.0f, 200.0f }));
    const auto image = paintOverlaySnapshot (tool);
    keepSnapshot (image, "pointListLine");

    EXPECT_EQ (brightnessAt (image, 100, 100), 255) << "the first part";
    EXPECT_EQ (brightnessAt (image, 150, 170), 255) << "the part added since";
    // The sample is 5 pixels to the left of the first point, where the line itself does not reach.
    EXPECT_GT (brightnessAt (image, 45, 100), 100) << "the ring on the first point";
    EXPECT_EQ (brightnessAt (image, 100, 150), 0);

    canvas.up (tool, e.movedTo ({ 150.0f, 200.0f }));
    EXPECT_EQ (brightnessAt (paintOverlaySnapshot (tool), 100, 100), 0) << "nothing after the release";
}
