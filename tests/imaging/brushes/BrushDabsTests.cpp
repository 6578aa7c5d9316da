/*
 * Stamps brush dabs into small alpha masks and checks the resulting bytes, both painting towards
 * 255 and erasing towards 0. The tests create a mask and a KwBrush, call paintBrushDab or
 * eraseBrushDab without building the dab first, and read the pixels back. Some compare exact
 * values worked out from the integer formulas, others compare with an untouched mask. Out-of-range
 * levels, pressures, strengths and positions go through the same calls, since a dab must neither
 * move a byte the wrong way nor write outside the mask.
 */
#include "imaging/brushes/BrushDabs.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Depends on the position alone, so two calls with the same size give equal masks. The & 255
    // wraps the ramp: pixel (7, 0) is 259 & 255 = 3.
    KwRef<KwImageAlphaByte> gradientMask (int w, int h)
    {
        auto mask = KwImageAlphaByte::create (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mask->getRowPointer (y)[x] = static_cast<std::uint8_t> ((x * 37 + y * 11) & 255);

        return mask;
    }
}

TEST (BrushDabs, TinyBrushesStampAtMostOnePixel)
{
    // Size 0 is a 1 x 1 dab whose pixel lies outside the zero radius; size 2 reaches one pixel.
    for (const int size : { 0, 2 })
    {
        auto mask = KwImageAlphaByte::create (5, 5);
        // With size 2 the radius is 1 around pixel (1, 1) of a 2 x 2 dab. The other three pixels
        // are at distance 1 or more, and the edge is exclusive, so one pixel is left.
        KwBrush brush (size, 0.5f, 1.0f);
        paintBrushDab (*mask, { 2.0f, 2.0f }, 255, brush);

        int changed = 0;

        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                changed += mask->getValue (x, y) != 0 ? 1 : 0;

        EXPECT_EQ (changed, size == 0 ? 0 : 1);
        EXPECT_EQ (mask->getValue (2, 2), size == 0 ? 0 : 255);
    }
}

TEST (BrushDabs, PaintNeverLowersAndEraseNeverRaises)
{
    // The paint rows use level and the erase rows use strength; the other of the two is a filler.
    struct Case { bool paint; int level; float strength, pressure; };
    const Case cases[] = {
        { true, 255, 0, 1.0f }, { true, 90, 0, 0.5f }, { true, 255, 0, 7.0f }, { true, -20, 0, 1.0f },
        { true, 255, 0, std::nanf ("") }, { true, 300, 0, -1.0f },
        { false, 0, 1.0f, 1.0f }, { false, 0, 0.35f, 0.8f }, { false, 0, 200.0f, 1.0f },
        { false, 0, -1.0f, 1.0f }, { false, 0, -1.0f, -1.0f }, { false, 0, std::nanf (""), 1.0f },
        { false, 0, 1.0f, INFINITY },
    };

    for (const auto& c : cases)
    {
        // A second, identical mask serves as the snapshot, because the dab changes its mask in
        // place.
        const auto before = gradientMask (40, 30);
        auto mask = gradientMask (40, 30);
        KwBrush brush (24, 0.5f, 1.0f);
        const KwStrokePoint point (20.0f, 14.0f, c.pressure, 0.0f, 0.0f, 0.0f);

        if (c.paint)
            paintBrushDab (*mask, point, c.level, brush);
        else
            eraseBrushDab (*mask, point, brush, c.strength);

        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
            {
                // ASSERT leaves the test at the first wrong pixel, so a broken case gives one
                // message and not up to 1200.
                if (c.paint)
                    ASSERT_GE (mask->getValue (x, y), before->getValue (x, y)) << x << "," << y << " level " << c.level;
                else
                    ASSERT_LE (mask->getValue (x, y), before->getValue (x, y)) << x << "," << y << " strength " << c.strength;
            }
    }
}

TEST (BrushDabs, PaintAndEraseFollowTheirFormulas)
{
    // Level 127 twice on 0: 127, then 127 + 127 x 128 / 255 = 190 (integer division).
    auto mask = KwImageAlphaByte::create (9, 9);
    // Softness 0 gives the centre pixel the full dab value 255, which keeps the dab's own profile
    // out of the sums below.
    KwBrush brush (4, 0.0f, 1.0f);
    paintBrushDab (*mask, { 4.0f, 4.0f }, 127, brush);
    EXPECT_EQ (mask->getValue (4, 4), 127);
    paintBrushDab (*mask, { 4.0f, 4.0f }, 127, brush);
    EXPECT_EQ (mask->getValue (4, 4), 190);

    // Half pressure halves the amount: int(int(255 x 200 / 255) x 0.5) = 100 on 0.
    auto pressed = KwImageAlphaByte::create (9, 9);
    paintBrushDab (*pressed, { 4.0f, 4.0f, 0.5f, 0, 0, 0 }, 200, brush);
    EXPECT_EQ (pressed->getValue (4, 4), 100);

    // Erase: int(190 - 255 x 0.35 x 1) = 100; a second one clamps to 0.
    eraseBrushDab (*mask, { 4.0f, 4.0f }, brush, 0.35f);
    EXPECT_EQ (mask->getValue (4, 4), 100);
    eraseBrushDab (*mask, { 4.0f, 4.0f }, brush, 1.0f);
    EXPECT_EQ (mask->getValue (4, 4), 0);
}

TEST (BrushDabs, DabOnTheCornerChangesOnlyTheInsideQuarter)
{
    for (const KwStrokePoint corner : { KwStrokePoint (0.0f, 0.0f), KwStrokePoint (49.0f, 39.0f) })
    {
        // Both corners are real pixels, the first and the last of a 50 x 40 mask, so the dab's
        // centre is inside and about three quarters of it hang outside.
        auto mask = KwImageAlphaByte::create (50, 40);
        KwBrush brush (20, 0.0f, 1.0f);
        paintBrushDab (*mask, corner, 255, brush);

        // The dab covers corner - 10 .. corner + 9; only the quarter inside the mask is written.
        int changed = 0;

        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x)
                if (mask->getValue (x, y) != 0)
                {
                    ++changed;
                    // Offset -10 lies exactly on the radius, which is excluded, so the farthest
                    // written pixel is 9 away on either axis.
                    EXPECT_LT (std::abs (x - static_cast<int> (corner.x)), 10);
                    EXPECT_LT (std::abs (y - static_cast<int> (corner.y)), 10);
                }

        // With radius 10, 86 pixels of the quarter have x² + y² < 100. The loose bounds tell a
        // quarter from an empty result and from a full 10 x 10 square.
        EXPECT_GT (changed, 50);
        EXPECT_LT (changed, 100);
    }

    // Far away and non-finite positions touch nothing.
    auto mask = KwImageAlphaByte::create (10, 10);
    KwBrush brush (20, 0.0f, 1.0f);

    // 1e30, NaN and infinity have no int value, and converting them to one is undefined in C++, so
    // they have to be caught while still floats. 2e9 does fit an int but is far outside the mask.
    for (const KwStrokePoint p : { KwStrokePoint (1.0e30f, 5.0f), KwStrokePoint (std::nanf (""), 5.0f),
                                   KwStrokePoint (-INFINITY, 5.0f), KwStrokePoint (5.0f, 2.0e9f) })
        paintBrushDab (*mask, p, 255, brush);

    EXPECT_TRUE (TestPictures::sameBytes (*mask, *KwImageAlphaByte::create (10, 10)));
}
