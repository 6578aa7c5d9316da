/*
 * Checks how a brush turns size, softness, opacity and an optional tip mask into a dab, the alpha
 * image that gets stamped. buildDab makes the dab and getDab returns it, while dabForScale builds
 * it when needed and keeps a resized copy for scales other than 1. valueAt reads the copy chosen
 * by the last dabForScale call, so the order of those calls matters. Pointer comparisons show
 * whether a dab was reused or rebuilt.
 */
#include "imaging/brushes/KwBrush.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (KwBrush, DabSizeAndProfile)
{
    struct Case { int size; float softness, opacity; int side; };
    // The side is the size held between 1 and maxSize, so even a zero or negative size leaves a
    // dab that can be read.
    const Case cases[] = {
        { 0, 0.5f, 1.0f, 1 },       // size 0 still gives a 1 x 1 dab
        { -7, 0.5f, 1.0f, 1 },
        { 10, 0.0f, 1.0f, 10 },
        { 60, 0.5f, 1.0f, 60 },
        { 1000000, 0.5f, 1.0f, KwBrush::maxSize },
    };

    for (const auto& c : cases)
    {
        KwBrush brush (c.size, c.softness, c.opacity);
        brush.buildDab();
        ASSERT_NE (brush.getDab(), nullptr);
        EXPECT_EQ (brush.getDab()->getWidth(), c.side) << c.size;
        EXPECT_EQ (brush.getDab()->getHeight(), c.side) << c.size;
    }

    // Hard edge: 255 strictly inside radius 5 of (5, 5), 0 elsewhere.
    KwBrush hard (10, 0.0f, 1.0f);
    hard.buildDab();
    const auto& dab = *hard.getDab();

    // An even side has no middle pixel, so the centre is pixel (5, 5). Row 5 is therefore set from
    // x = 1 to 9, and x = 0, at distance 5, stays 0.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ (dab.getValue (x, y), std::hypot ((float) x - 5.0f, (float) y - 5.0f) < 5.0f ? 255 : 0) << x << "," << y;

    // Soft edge: full in the middle, falling towards the rim, at half opacity.
    KwBrush soft (40, 0.5f, 0.5f);
    soft.buildDab();
    // 255 x 0.5 = 127.5, truncated to 127.
    EXPECT_EQ (soft.getDab()->getValue (20, 20), 127);
    // The radius is 20 around (20, 20): (20, 6) is 14 away and (20, 12) only 8, while the corner
    // (0, 0) is 28.3 away and outside.
    EXPECT_GT (soft.getDab()->getValue (20, 6), 0);
    EXPECT_LT (soft.getDab()->getValue (20, 6), soft.getDab()->getValue (20, 12));
    EXPECT_EQ (soft.getDab()->getValue (0, 0), 0);
}

TEST (KwBrush, TipShapesTheDabAndAnEmptyTipChangesNothing)
{
    // The tip is wider than high and has one empty column, so the test sees both the aspect ratio
    // and the tip's own values in the dab.
    auto tip = KwImageAlphaByte::create (4, 2);
    tip->fill (200);
    tip->getRowPointer (0)[3] = 0;
    tip->getRowPointer (1)[3] = 0;

    KwBrush brush (8, 0.0f, 1.0f);
    brush.setTip (tip);
    brush.buildDab();
    const auto* dab = brush.getDab();
    ASSERT_NE (dab, nullptr);
    EXPECT_EQ (dab->getWidth(), 8);
    EXPECT_EQ (dab->getHeight(), 4);    // 8 x 2 / 4
    EXPECT_EQ (dab->getValue (4, 2), 200);
    EXPECT_EQ (dab->getValue (7, 3), 0);   // the tip's 0 column

    // A tip without pixels leaves the dab that was there.
    brush.setTip (KwRef<KwImageAlphaByte>::adopt (new KwImageAlphaByte()));
    brush.buildDab();
    // The same pointer as before means the old dab was neither replaced nor freed.
    EXPECT_EQ (brush.getDab(), dab);

    // This brush never had a dab, so there is none to keep and getDab stays null.
    KwBrush fresh (8);
    fresh.setTip (KwRef<KwImageAlphaByte>::adopt (new KwImageAlphaByte()));
    fresh.buildDab();
    EXPECT_EQ (fresh.getDab(), nullptr);
}

TEST (KwBrush, DabForScaleReusesTheDabAndCachesOneScaledCopy)
{
    KwBrush brush (40, 0.5f, 1.0f);
    auto* full = brush.dabForScale (1.0f);     // builds on first use
    ASSERT_NE (full, nullptr);
    EXPECT_EQ (full, brush.getDab());

    auto* half = brush.dabForScale (0.5f);
    ASSERT_NE (half, nullptr);
    EXPECT_NE (half, full);
    EXPECT_EQ (half->getWidth(), 20);
    EXPECT_EQ (half->getHeight(), 20);
    // Asking again for the same scale returns the same pointer, so nothing is resampled.
    EXPECT_EQ (brush.dabForScale (0.5f), half);
    // Fractions are cut off, so (10.7, 10.2) reads pixel (10, 10) of the 20 x 20 copy. Positions
    // outside 0 .. 19 read as 0.
    EXPECT_EQ (brush.valueAt (10.7f, 10.2f), half->getValue (10, 10));
    EXPECT_EQ (brush.valueAt (-1.0f, 3.0f), 0);
    EXPECT_EQ (brush.valueAt (20.0f, 3.0f), 0);

    // A zero or NaN scale still gives a dab one pixel wide, not null, which is why the result is
    // dereferenced directly.
    EXPECT_EQ (brush.dabForScale (0.0f)->getWidth(), 1);
    EXPECT_EQ (brush.dabForScale (std::nanf (""))->getWidth(), 1);
}
