/*
 * Tests a line segment between two points: where it crosses another, how far it is from points and
 * segments, its derived length and direction, and its storage. The derived values are refreshed by
 * updateGeometry alone, so changing or loading the ends leaves them as they were. Intersections
 * work on ends cut to whole numbers, which shapes several of the expected results.
 */
#include "dormant/items/KwSegment.h"

#include "support/StoredChildSets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    KwSegment segment (float x1, float y1, float x2, float y2)
    {
        return { { x1, y1 }, { x2, y2 } };
    }
}

TEST (KwSegment, Intersections)
{
    struct Case { KwSegment a, b; bool crosses; float x, y; };
    // Cutting 0.9 to 0 turns the sixth segment into the line x = 0, so the crossing is reported at
    // (0, 5) and not at (0.9, 5). Collinear segments count as not crossing even where they
    // overlap.
    const Case cases[] = {
        { segment (0, 0, 10, 10), segment (0, 10, 10, 0), true, 5, 5 },
        { segment (0, 0, 10, 0), segment (0, 5, 10, 5), false, 0, 0 },          // parallel
        { segment (0, 0, 10, 10), segment (10, 10, 20, 0), true, 10, 10 },      // a shared end
        { segment (0, 0, 10, 0), segment (5, 0, 20, 0), false, 0, 0 },          // collinear
        { segment (0, 0, 1, 1), segment (50, 0, 40, 9), false, 0, 0 },
        { segment (0.9f, 0, 0.9f, 10), segment (-5, 5, 5, 5), true, 0, 5 },     // ends truncated to 0
        { segment (std::nanf (""), 0, 0.5f, 10), segment (-5, 5, 5, 5), true, 0, 5 },   // NaN reads as 0
        { segment (0, 0, 1e30f, 10), segment (-5, 5, 5, 5), false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        KwStrokePoint at (-1, -1);
        EXPECT_EQ (c.a.intersection (c.b, at), c.crosses) << c.a.mPt1.x << "," << c.a.mPt1.y;

        if (c.crosses)
        {
            EXPECT_EQ (at, KwStrokePoint (c.x, c.y));
        }
    }
}

TEST (KwSegment, Distances)
{
    const auto s = segment (0, 0, 10, 0);
    EXPECT_FLOAT_EQ (s.distanceToPoint ({ 5, 3 }), 3.0f);
    EXPECT_FLOAT_EQ (s.distanceToPoint ({ -3, 4 }), 5.0f);      // beyond the first end
    EXPECT_FLOAT_EQ (s.distanceToPoint ({ 13, -4 }), 5.0f);     // beyond the second
    EXPECT_FLOAT_EQ (segment (2, 2, 2, 2).distanceToPoint ({ 5, 6 }), 5.0f);

    EXPECT_EQ (segment (0, 0, 10, 10).distanceToSegment (segment (0, 10, 10, 0)), 0.0f);
    EXPECT_FLOAT_EQ (s.distanceToSegment (segment (0, 7, 10, 7)), 7.0f);
    // The real gap is about 5.7 million, so 65535 is an upper limit on the result; larger
    // distances cannot be told apart.
    EXPECT_EQ (segment (0, 0, 1, 1).distanceToSegment (segment (4.0e6f, 4.0e6f, 4.1e6f, 4.0e6f)), 65535.0f);
}

TEST (KwSegment, UpdateGeometryNeverGivesZeroLength)
{
    auto s = segment (5, 5, 5, 5);
    s.updateGeometry();
    // Coinciding ends are pulled apart by 0.01 on both axes, giving 0.01 x sqrt (2) = 0.01414. The
    // end point itself changes, and inverseLength stays finite.
    EXPECT_EQ (s.mPt2, KwStrokePoint (5.01f, 5.01f));
    EXPECT_NEAR (s.length, 0.01414, 1e-4);
    EXPECT_NEAR (s.inverseLength * s.length, 1.0, 1e-12);

    auto t = segment (0, 0, 3, 4);
    t.updateGeometry();
    EXPECT_DOUBLE_EQ (t.length, 5.0);
    EXPECT_DOUBLE_EQ (t.unitX, 0.6);
    EXPECT_DOUBLE_EQ (t.unitY, 0.8);
}

TEST (KwSegment, StoresOnlyTheEndPositions)
{
    KwSegment s ({ 1.5f, -2.0f, 0.5f, 7.0f, 8.0f, 9.0f }, { 300.25f, 40.0f });
    s.updateGeometry();
    KwPropertySet parent;
    s.saveToSet (parent, "seg");
    EXPECT_EQ (StoredChildSets::keysOf (parent, "seg"), juce::StringArray ({ "mPt1.x", "mPt1.y", "mPt2.x", "mPt2.y" }));

    KwSegment back ({ 0, 0, 2.0f, 3.0f, 4.0f, 5.0f }, { 9, 9 });
    // 77 is a marker: it survives the load, which shows that loading does not recompute the
    // length.
    back.length = 77.0;
    back.loadFromSet (parent, "seg");
    // Only x and y come from the set; the extra values 2 to 5 are those the point had before.
    EXPECT_EQ (back.mPt1, KwStrokePoint (1.5f, -2.0f, 2.0f, 3.0f, 4.0f, 5.0f));
    EXPECT_EQ (back.mPt2.x, 300.25f);
    EXPECT_EQ (back.mPt2.y, 40.0f);
    EXPECT_EQ (back.length, 77.0);

    // A missing child leaves the segment untouched instead of resetting it.
    back.loadFromSet (parent, "missing");
    EXPECT_EQ (back.mPt2.x, 300.25f);
}
