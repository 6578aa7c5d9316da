/*
 * Checks the elliptical mask, which fades between an inner ellipse and the rim and is dithered
 * with a generator the caller passes in, along with the ellipse's geometry and the drawing of
 * whole lists. A render advances its generator, so two masks can match byte for byte only when
 * their generators start from the same seed and are used in the same order. The other mask checks
 * leave a margin for the dither.
 */
#include "dormant/items/KwEllipse.h"

#include "imaging/pixels/ParallelRows.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double pi = 3.14159265358979323846;
}

TEST (KwEllipse, MaskIsOffInsideAndOnOutside)
{
    // Radius 20 with an inner fraction of 0.5 fades between 10 and 20 pixels from the centre. The
    // block tested below stays within about 7 pixels, the image corners are about 70 away, and
    // (65, 50) lies halfway through the fade.
    KwEllipse e ({ 50, 50 }, { 20, 20 }, 0.0, 0.5);
    auto mask = KwImageAlphaByte::create (100, 100);
    RenderRandom random (1);
    e.renderEllipseMask (*mask, false, random);

    for (int y = 45; y < 55; ++y)
        for (int x = 45; x < 55; ++x)
            EXPECT_LE (mask->getValue (x, y), 1) << x << "," << y;

    for (const auto& corner : { std::pair { 0, 0 }, std::pair { 99, 0 }, std::pair { 0, 99 }, std::pair { 99, 99 } })
        EXPECT_GE (mask->getValue (corner.first, corner.second), 253);

    // The fade runs between the inner ellipse and the rim.
    EXPECT_GT (mask->getValue (65, 50), 20);
    EXPECT_LT (mask->getValue (65, 50), 235);

    auto inverted = KwImageAlphaByte::create (100, 100);
    e.renderEllipseMask (*inverted, true, random);
    EXPECT_GE (inverted->getValue (50, 50), 253);
    EXPECT_LE (inverted->getValue (0, 0), 1);
}

TEST (KwEllipse, DitherIsTheRendersOwnAndBandsDoNotMatter)
{
    KwEllipse e ({ 40, 60 }, { 30, 15 }, 0.3, 0.4);
    auto single = KwImageAlphaByte::create (90, 130);
    auto many = KwImageAlphaByte::create (90, 130);
    // Two generators with one seed, so that the number of bands is the only difference between the
    // two renders.
    RenderRandom a (7), b (7);

    ParallelRows::setMaxBands (1);
    e.renderEllipseMask (*single, false, a);
    // The limit has to be lifted before the second render, and it would otherwise also hold for
    // later tests in the process.
    ParallelRows::setMaxBands (0);
    e.renderEllipseMask (*many, false, b);
    EXPECT_TRUE (TestPictures::sameBytes (*single, *many));

    // The generator moved on: the next render dithers differently.
    auto next = KwImageAlphaByte::create (90, 130);
    e.renderEllipseMask (*next, false, b);
    EXPECT_FALSE (TestPictures::sameBytes (*single, *next));
}

TEST (KwEllipse, DegenerateRadiiAndInnerFraction)
{
    struct Case { KwStrokePoint radii; double inner; };
    // Zero, NaN and negative radii, and inner fractions of 1, above 1 and NaN.
    const Case cases[] = { { { 0, 0 }, 0.4 }, { { 8, 0 }, 0.4 }, { { 8, 8 }, 1.0 }, { { 8, 8 }, 5.0 },
                           { { NAN, 8 }, NAN }, { { -8, 8 }, 0.4 } };

    for (const auto& c : cases)
    {
        KwEllipse e ({ 10, 10 }, c.radii, 0.0, c.inner);
        auto mask = KwImageAlphaByte::create (21, 21);
        // 77 lies well below the 253 expected at the corner, so a pixel that was not written would
        // be noticed.
        mask->fill (77);
        RenderRandom random (3);
        e.renderEllipseMask (*mask, false, random);

        // Every pixel written: the far corner is outside for any radius.
        EXPECT_GE (mask->getValue (0, 0), 253) << c.radii.x << " " << c.inner;
        // A plain 1 / radius would be infinite for the zero radii and NaN for the NaN one.
        EXPECT_TRUE (std::isfinite (e.inverseRadiusX) && std::isfinite (e.inverseRadiusY));
    }

    // A negative radius acts as its size; inner 1 is a sharp edge.
    KwEllipse sharp ({ 10, 10 }, { -8, 8 }, 0.0, 1.0);
    EXPECT_TRUE (sharp.isInsideEllipse ({ 10, 17 }));
    EXPECT_FALSE (sharp.isInsideEllipse ({ 10, 18.5f }));
}

TEST (KwEllipse, DistanceHandlesAndBox)
{
    // Turned by a quarter, the radius of 5 runs down the image and the radius of 3 across. (10,
    // 14) is inside at 4 / 5 of the rim, while (14, 10) is outside at 4 / 3.
    KwEllipse e ({ 10, 10 }, { 5, 3 }, pi / 2, 0.0);
    const auto handle = e.ellipseHandle (1);
    EXPECT_NEAR (handle.x, 10, 1e-5);
    EXPECT_NEAR (handle.y, 15, 1e-5);
    // An index without a handle gives a default point.
    EXPECT_EQ (e.ellipseHandle (9), KwStrokePoint());
    EXPECT_NEAR (e.ellipticalDistance ({ 10, 15 }), 1.0, 1e-6);
    EXPECT_NEAR (e.ellipticalDistance ({ 13, 10 }), 1.0, 1e-6);
    EXPECT_TRUE (e.isInsideEllipse ({ 10, 14 }));
    EXPECT_FALSE (e.isInsideEllipse ({ 14, 10 }));

    KwEllipse flat ({ 100, 50 }, { 40, 20 }, 0.0, 0.0);
    EXPECT_EQ (flat.ellipseCorner (0), KwStrokePoint (60, 30));
    EXPECT_EQ (flat.ellipseCorner (3), KwStrokePoint (140, 70));
    // Right and bottom are one less than the corner (140, 70), since the box names the last pixel
    // covered.
    EXPECT_EQ (flat.ellipseBoundingBox(), KwFloatRect (60, 30, 139, 69));
    EXPECT_EQ (flat.ellipseHandle (0), KwStrokePoint (100, 30));

    // New size first, then old: x is scaled by 400 / 200 = 2 and y by 100 / 200 = 0.5, for the
    // centre and the radii alike.
    flat.rescaleEllipse ({ 400, 100 }, { 200, 200 });
    EXPECT_EQ (flat.center, KwStrokePoint (200, 25));
    EXPECT_EQ (flat.radii, KwStrokePoint (80, 10));
}

TEST (KwEllipse, ListOfEllipsesIsTheUnionOfEnlargedOnes)
{
    const std::vector<KwEllipse> list { { { 30, 30 }, { 20, 10 }, 0.2, 0.4 }, { { 70, 50 }, { 15, 25 }, -0.5, 0.4 },
                                        { { 50, 80 }, { 10, 10 }, 0.0, 0.0 } };

    auto combined = KwImageAlphaByte::create (100, 100);
    RenderRandom random (11);
    ASSERT_TRUE (renderEllipses (*combined, list, true, random));

    auto byHand = KwImageAlphaByte::create (100, 100);
    // Must start from the same seed and draw the ellipses in list order, or the dither would
    // differ.
    RenderRandom same (11);

    // Each ellipse is taken by value, so enlarging it leaves the list as it was.
    for (auto e : list)
    {
        e.radii.x *= 1.2f;
        e.radii.y *= 1.2f;
        auto one = KwImageAlphaByte::create (100, 100);
        e.renderEllipseMask (*one, true, same);
        byHand->unionWith (*one);
    }

    EXPECT_TRUE (TestPictures::sameBytes (*combined, *byHand));
    EXPECT_EQ (list[0].radii, KwStrokePoint (20, 10));   // the list itself is not changed

    // One ellipse goes straight into the mask; none leaves it alone.
    auto straight = KwImageAlphaByte::create (100, 100);
    // With a single ellipse the old content must be replaced; joining with it would leave values
    // of 200 behind.
    straight->fill (200);
    RenderRandom r1 (5), r2 (5);
    renderEllipses (*straight, { list[0] }, false, r1);
    auto expected = KwImageAlphaByte::create (100, 100);
    KwEllipse enlarged = list[0];
    // 20 x 1.2 and 10 x 1.2, the same enlargement as in a longer list.
    enlarged.radii = { 24, 12 };
    enlarged.renderEllipseMask (*expected, false, r2);
    EXPECT_TRUE (TestPictures::sameBytes (*straight, *expected));

    auto untouched = KwImageAlphaByte::create (10, 10);
    untouched->fill (9);
    renderEllipses (*untouched, {}, false, r1);
    EXPECT_EQ (untouched->getValue (5, 5), 9);
}
