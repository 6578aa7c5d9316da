/*
 * Checks the small geometry functions for strokes: rescaling a point, resampling and thinning a
 * polyline, vector and distance helpers, and the mapping of an image rectangle to the view. Larger
 * functions run through tables of cases, the small ones through single worked values.
 */
#include "dormant/items/GeometryHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (GeometryHelpers, RescalePoint)
{
    struct Case { int mode; KwStrokePoint oldSize; float x, y; };
    // The new size is 400 x 400, so the factors are 2 across and 4 down. Modes 1 and 4 use each on
    // its own axis, mode 2 the larger for both, mode 3 the smaller for both, and mode 0 leaves the
    // point alone.
    const Case cases[] = {
        { 1, { 200, 100 }, 200, 200 },
        { 2, { 200, 100 }, 400, 200 },
        { 3, { 200, 100 }, 200, 100 },
        { 4, { 200, 100 }, 200, 200 },
        { 0, { 200, 100 }, 100, 50 },
        { 1, { 0, 100 }, 100, 50 },      // an old size of 0 changes nothing
        { 4, { 200, 0 }, 100, 50 },
    };

    for (const auto& c : cases)
    {
        KwStrokePoint p (100, 50, 0.5f, 1, 2, 3);
        rescalePoint (p, { 400, 400 }, c.oldSize, c.mode);
        EXPECT_EQ (p, KwStrokePoint (c.x, c.y, 0.5f, 1, 2, 3)) << "mode " << c.mode;
    }
}

TEST (GeometryHelpers, ResamplePolyline)
{
    using Points = std::vector<KwStrokePoint>;
    // The extra value of 0.5 shows which points are originals: the inserted ones carry 0, while
    // the last point arrives unchanged.
    const KwStrokePoint pressed (35, 0, 0.5f, 0, 0, 0);

    struct Case { const char* name; Points points; float step; Points expected; };
    const Case cases[] = {
        { "step 10", { { 0, 0 }, pressed }, 10, { { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 }, pressed } },
        { "shorter than a step", { { 0, 0 }, { 5, 0 } }, 10, { { 0, 0 }, { 5, 0 } } },
        { "thinned first", { { 0, 0 }, { 2, 0 }, { 12, 0 }, { 13, 0 } }, 10, { { 0, 0 }, { 10, 0 }, { 13, 0 } } },
        { "step 0 uses 1 px", { { 0, 0 }, { 3, 0 } }, 0, { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } } },
        { "NaN step uses 1 px", { { 0, 0 }, { 0, 2.5f } }, NAN, { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 2.5f } } },
        { "empty", {}, 10, {} },
        { "one point", { pressed }, 10, { pressed, pressed } },
    };

    for (const auto& c : cases)
    {
        auto points = c.points;
        const auto result = resamplePolyline (points, c.step);
        // ASSERT, because the loop below indexes both lists by the size of the result.
        ASSERT_EQ (result.size(), c.expected.size()) << c.name;

        for (std::size_t i = 0; i < result.size(); ++i)
        {
            EXPECT_NEAR (result[i].x, c.expected[i].x, 1e-5) << c.name << " point " << i;
            EXPECT_NEAR (result[i].y, c.expected[i].y, 1e-5) << c.name << " point " << i;
            EXPECT_EQ (result[i].extra0, c.expected[i].extra0) << c.name << " point " << i;
        }
    }

    // A stored stroke whose points lie absurdly far apart cannot grow the result without bound.
    std::vector<KwStrokePoint> far { { 0, 0 }, { 1.0e30f, 0 } };
    // At step 1 this gap would ask for about 1e30 points; the result stops at the limit plus two.
    EXPECT_EQ (resamplePolyline (far, 1.0f).size(), static_cast<std::size_t> (maxResampledPoints) + 2);
}

TEST (GeometryHelpers, SmallHelpers)
{
    std::vector<KwStrokePoint> points { { 0, 0 }, { 1, 0 }, { 5, 0 }, { 6, 0 } };
    // (1, 0) is closer than 4 to the start and goes. (6, 0) is only 1 from (5, 0) but stays, being
    // the last point.
    thinPolyline (points, 4.0f);
    EXPECT_EQ (points, (std::vector<KwStrokePoint> { { 0, 0 }, { 5, 0 }, { 6, 0 } }));

    float v[3] = { 3, 0, 4 };
    // Returns the length before scaling, sqrt (9 + 16) = 5, and divides in place. A zero vector
    // returns 0 and stays zero.
    EXPECT_EQ (normalizeVector (v), 5.0f);
    EXPECT_FLOAT_EQ (v[0], 0.6f);
    float zero[3] = { 0, 0, 0 };
    EXPECT_EQ (normalizeVector (zero), 0.0f);
    EXPECT_EQ (zero[2], 0.0f);

    EXPECT_EQ (midpoint ({ 0, 2 }, { 4, 6 }), KwStrokePoint (2, 4));
    EXPECT_EQ (pointDistance ({ 0, 0 }, { 3, 4 }), 5.0f);
    EXPECT_EQ (square (-3.0f), 9.0f);

    // Scale first, then offset: 10 x 2 + 5 = 25 and 20 x 2 - 7 = 33.
    EXPECT_EQ (imageRectToView ({ 10, 20, 30, 40 }, 2.0f, 5.0f, -7.0f), KwFloatRect (25, 33, 65, 73));
}
