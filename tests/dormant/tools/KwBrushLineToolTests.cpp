/*
 * Checks how a brush tool turns pointer events into a list of evenly spaced stroke points. LineRig
 * wires the tool to a fake canvas, a controller that logs render requests and a LineOwner that
 * logs what the tool reports. Events come through the canvas, straight to the tool, or as plain
 * positions; segments arrive as points are recorded and the full list at the release. The last
 * test replays such a list into a mask and reads its pixels.
 */
#include "dormant/tools/KwBrushLineTool.h"

#include "imaging/brushes/KwStroke.h"
#include "imaging/brushes/ReplayStroke.h"
#include "support/FakeToolCanvas.h"
#include "support/RecordingLayerCallback.h"

#include <gtest/gtest.h>

namespace
{
    /** An owner that records the segments and the finished strokes. */
    struct LineOwner : KwBrushLineToolCallback
    {
        // Zero or less hands the choice to the base class, which gives 5 for the tool's 40-pixel
        // dab, so a test sets spacing only when it needs other distances.
        float getDabSpacing (float dabWidth) override { return spacing > 0.0f ? spacing : KwBrushLineToolCallback::getDabSpacing (dabWidth); }
        void strokePoint (KwBrushLineTool*, const KwStrokePoint& point, const KwStrokePoint& previous, KwBrush&, bool) override
        {
            // The newer point comes first and the one it is drawn from second; the tests read the
            // pairs in that order.
            segments.push_back ({ point, previous });
        }
        void strokeFinished (KwBrushLineTool*, const std::vector<KwStrokePoint>& points) override { finished.push_back (points); }
        bool wantsRegionRender() override { return renders; }

        float spacing = 0.0f;
        bool renders = false;
        std::vector<std::pair<KwStrokePoint, KwStrokePoint>> segments;
        std::vector<std::vector<KwStrokePoint>> finished;
    };

    struct LineRig
    {
        LineRig() : tool ("brushOnTool", {}, {}, {}, false)
        {
            tool.setLineCallback (&owner);
            tool.setController (&controller);
            tool.setCanvas (&canvas);
        }

        FakeToolCanvas canvas;
        RecordingLayerCallback controller;
        LineOwner owner;
        // Declared last, the tool is destroyed first, so the raw pointers it was given to the
        // members above stay valid for its whole life.
        KwBrushLineTool tool;
    };

    PointerRecord pen (juce::Point<float> p, float pressure, float tilt = 0.0f)
    {
        auto e = PointerRecord::at (p);
        e.pressure = pressure;
        e.tiltX = tilt;
        return e;
    }
}

TEST (KwBrushLineTool, AClickOrAShortDragRecordsOnePointAtTheRelease)
{
    LineRig rig;
    rig.canvas.down (rig.tool, pen ({ 10, 10 }, 0.25f, 0.5f));
    rig.canvas.up (rig.tool, pen ({ 10, 10 }, 0.25f));

    ASSERT_EQ (rig.owner.segments.size(), 1u);
    EXPECT_EQ (rig.owner.segments[0].first, rig.owner.segments[0].second);
    ASSERT_EQ (rig.owner.finished.size(), 1u);
    ASSERT_EQ (rig.owner.finished[0].size(), 1u);
    EXPECT_EQ (rig.owner.finished[0][0], KwStrokePoint (10, 10, 0.25f, 0, 0.5f, 0));   // the press's pen data

    // A drag below the spacing (5): one point at the release with the largest pressure seen.
    LineRig slow;
    auto e = pen ({ 10, 10 }, 0.25f);
    slow.canvas.down (slow.tool, e);
    slow.canvas.drag (slow.tool, pen ({ 12, 10 }, 0.75f));
    slow.canvas.drag (slow.tool, pen ({ 13, 10 }, 0.5f, 0.25f));
    // Position comes from the release, but pressure 0.75 and tilt 0.25 come from two different
    // drags: the maximum of each is kept separately. The release is 4 px from the press, under 5,
    // so no point was recorded earlier.
    slow.canvas.up (slow.tool, pen ({ 14, 10 }, 0.5f));
    ASSERT_EQ (slow.owner.finished.size(), 1u);
    ASSERT_EQ (slow.owner.finished[0].size(), 1u);
    EXPECT_EQ (slow.owner.finished[0][0], KwStrokePoint (14, 10, 0.75f, 0, 0.25f, 0));
    EXPECT_TRUE (slow.controller.renders.empty());   // the owner renders itself
}

TEST (KwBrushLineTool, ADragRecordsEvenlySpacedPointsAndCarriesTheRestOver)
{
    LineRig rig;
    rig.owner.spacing = 20.0f;
    rig.owner.renders = true;
    rig.canvas.down (rig.tool, pen ({ 0, 0 }, 1.0f));
    rig.canvas.drag (rig.tool, pen ({ 25, 0 }, 1.0f));      // first movement: the press point only
    ASSERT_EQ (rig.tool.getPoints().size(), 1u);
    EXPECT_EQ (rig.tool.getPoints()[0].x, 0.0f);

    rig.canvas.drag (rig.tool, pen ({ 50, 0 }, 0.5f));      // 50 px: two points, at 20 and 40
    ASSERT_EQ (rig.tool.getPoints().size(), 3u);
    EXPECT_EQ (rig.tool.getPoints()[1], KwStrokePoint (20, 0, 0.5f, 0, 0, 0));
    EXPECT_EQ (rig.tool.getPoints()[2].x, 40.0f);
    EXPECT_EQ (rig.owner.segments.back().second.x, 20.0f);  // drawn from the previous point

    rig.canvas.drag (rig.tool, pen ({ 61, 0 }, 1.0f));      // measured from 40: one more at 60
    ASSERT_EQ (rig.tool.getPoints().size(), 4u);
    EXPECT_EQ (rig.tool.getPoints()[3].x, 60.0f);

    rig.canvas.up (rig.tool, pen ({ 70, 0 }, 1.0f));        // the release point is not added
    ASSERT_EQ (rig.owner.finished.size(), 1u);
    EXPECT_EQ (rig.owner.finished[0].size(), 4u);
    EXPECT_EQ (rig.owner.segments.size(), 4u);
    // The right edge is 70 + 23 = 93, not 60 + 23 = 83: the release position widens the bounds
    // even though it is not recorded as a point.
    EXPECT_EQ (rig.tool.getStrokeBounds(), KwFloatRect (-23, -23, 93, 23));   // dab width 40: 20 + 3 around
    EXPECT_FALSE (rig.controller.renders.empty());
}

TEST (KwBrushLineTool, AStrokeFromCodeRecordsTheSameWay)
{
    LineRig rig;
    rig.owner.spacing = 10.0f;
    rig.canvas.zoom = 2.0f;
    // View positions are divided by the zoom of 2, so the drags run from 0 to 100 picture pixels:
    // 11 points at 0, 10 and so on to 100. The end at 102.5 is short of the next step and adds
    // none.
    rig.tool.beginStrokeAt ({ 0, 0 });
    rig.tool.continueStrokeAt ({ 100, 0 });    // 50 picture pixels
    rig.tool.continueStrokeAt ({ 200, 0 });
    rig.tool.endStrokeAt ({ 205, 0 });

    ASSERT_EQ (rig.owner.finished.size(), 1u);
    const auto& points = rig.owner.finished[0];
    ASSERT_EQ (points.size(), 11u);
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ (points[i], KwStrokePoint (10.0f * (float) i, 0)) << i;

    EXPECT_EQ (rig.owner.segments.size(), 11u);
}

TEST (KwBrushLineTool, AStrokeRecordedWithAPlainMouseReplaysVisibly)
{
    LineRig rig;
    juce::Component view;
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    auto event = [&] (juce::Point<float> p)
    {
        return juce::MouseEvent (source, p, {}, juce::MouseInputSource::defaultPressure, 0, 0, 0, 0,
                                 &view, &view, now, { 20, 50 }, now, 1, p.x != 20.0f);
    };

    // These events bypass the canvas helpers, so the pressed pointer is listed on the canvas by
    // hand before the tool sees the press.
    rig.canvas.pointers.push_back (PointerRecord::fromMouseEvent (event ({ 20, 50 })));
    rig.tool.canvasMouseDown (event ({ 20, 50 }));

    for (float x = 30; x <= 80; x += 10)
        rig.tool.canvasMouseDrag (event ({ x, 50 }));

    rig.tool.canvasMouseUp (event ({ 80, 50 }));
    ASSERT_EQ (rig.owner.finished.size(), 1u);

    auto points = rig.owner.finished[0];
    ASSERT_GT (points.size(), 5u);
    KwStroke stroke (points, 0xffffffffu);
    // Radius 10 around row 50 makes the line reach about rows 40 to 60, which is why the pixel at
    // row 80 must stay 0.
    stroke.diameter = 20.0f;

    auto mask = KwRef<KwImageAlphaByte>::adopt (new KwImageAlphaByte (100, 100));
    mask->fill (0);
    std::unique_ptr<KwBrush> brush;
    replayStroke (*mask, { stroke }, brush);

    for (int x : { 20, 50, 75 })
        EXPECT_GT (mask->getValue (x, 50), 200) << x;
    EXPECT_EQ (mask->getValue (50, 80), 0);
}
