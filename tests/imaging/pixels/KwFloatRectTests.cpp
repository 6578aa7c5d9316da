/*
 * Pins down the arithmetic of a rectangle whose right and bottom edges belong to it, so that 0 to
 * 9 spans ten pixels. Emptiness, clipping, fitting, covering and the conversions to juce
 * rectangles are compared with exact numbers.
 */
#include "imaging/pixels/KwFloatRect.h"

#include <gtest/gtest.h>

TEST (KwFloatRect, EmptyAndContains)
{
    EXPECT_TRUE (KwFloatRect().isEmpty());
    // All four edges at zero mean empty, not a single pixel at the origin, and so such a rectangle
    // does not even contain (0, 0).
    EXPECT_TRUE (KwFloatRect (0, 0, 0, 0).isEmpty());
    EXPECT_FALSE (KwFloatRect (0, 0, 0, 1).isEmpty());
    EXPECT_FALSE (KwFloatRect (0, 0, 0, 0).contains (0, 0));
    EXPECT_FALSE (KwFloatRect().contains (0, 0));

    const KwFloatRect r (0, 0, 9, 9);
    EXPECT_TRUE (r.contains (9, 9));
    EXPECT_TRUE (r.contains (0, 0));
    EXPECT_FALSE (r.contains (9.5f, 9));
    EXPECT_FALSE (r.contains (std::nanf (""), 1));
}

TEST (KwFloatRect, ClipTo)
{
    struct Case { KwFloatRect r, other, expected; };
    // An empty rectangle takes over the other one whole. Otherwise the edges are clamped, so a
    // rectangle lying wholly outside collapses onto the nearest corner, as 20 to 30 does onto 9.
    const Case cases[] = {
        { KwFloatRect(),                 { 0, 0, 99, 99 }, { 0, 0, 99, 99 } },
        { { 20, 20, 30, 30 },            { 0, 0, 9, 9 },   { 9, 9, 9, 9 } },
        { { -5, 3, 200, 7 },             { 0, 0, 99, 99 }, { 0, 3, 99, 7 } },
        { { -50, -50, -10, -10 },        { 0, 0, 9, 9 },   { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        auto r = c.r;
        r.clipTo (c.other);
        EXPECT_EQ (r, c.expected) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    }
}

TEST (KwFloatRect, FitAndCover)
{
    struct Case { KwFloatRect r, target, expected; bool fit; };
    // Sizes are edge difference plus one. Fitting 1000 x 500 gives rows 375 to 1124, centred in
    // the target. Covering 100 x 100 with it gives 200 x 100, 50 columns over on each side. A
    // rectangle whose left equals its right stays as it was.
    const Case cases[] = {
        { { 0, 0, 999, 499 },   { 0, 0, 1500, 1500 }, { 0, 375, 1500, 1124 }, true },
        { { 0, 0, 3999, 2999 }, { 0, 0, 1500, 1500 }, { 0, 188, 1500, 1312 }, true },
        { { 5, 0, 5, 100 },     { 0, 0, 1500, 1500 }, { 5, 0, 5, 100 },       true },
        { { 0, 0, 999, 499 },   { 0, 0, 99, 99 },     { -50, 0, 149, 99 },     false },
        { { 0, 0, 499, 999 },   { 10, 10, 109, 59 },  { 10, -65, 109, 134 },   false },
    };

    for (const auto& c : cases)
    {
        auto r = c.r;
        if (c.fit) r.fitAspectInto (c.target); else r.coverAspect (c.target);
        EXPECT_EQ (r, c.expected) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    }
}

TEST (KwFloatRect, Conversions)
{
    // The size is taken before the fractions are dropped: 9.9 - 2.7 + 1 = 8.2 gives 8, and 5.0 -
    // 3.2 + 1 = 2.8 gives 2. Truncating the edges first would make the height 3.
    EXPECT_EQ (KwFloatRect (2.7f, 3.2f, 9.9f, 5.0f).toIntRectangle(), juce::Rectangle<int> (2, 3, 8, 2));
    EXPECT_EQ (KwFloatRect (0, 0, 999, 499).toXYWH(), juce::Rectangle<float> (0, 0, 1000, 500));
}
