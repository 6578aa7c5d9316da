/*
 * Checks the octagon brush mask, first by sample points and the length of the corner cut, then
 * pixel by pixel for symmetry. A second test compares the shared brush with a freshly made one.
 */
#include "layers/OctagonBrush.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

TEST (OctagonBrush, RegularOctagonOnBlack)
{
    auto brush = createOctagonBrush();
    ASSERT_NE (brush.get(), nullptr);
    ASSERT_EQ (brush->getWidth(), 500);
    ASSERT_EQ (brush->getHeight(), 500);

    // The edges' middles and the centre are inside; every corner is cut about 146 px along
    // both edges, symmetrically.
    for (auto p : { std::make_pair (250, 250), std::make_pair (250, 0), std::make_pair (0, 250),
                    std::make_pair (499, 250), std::make_pair (250, 499), std::make_pair (150, 2) })
        EXPECT_EQ (brush->getValue (p.first, p.second), 255) << p.first << "," << p.second;

    for (auto p : { std::make_pair (0, 0), std::make_pair (499, 0), std::make_pair (0, 499),
                    std::make_pair (499, 499), std::make_pair (144, 0), std::make_pair (0, 144),
                    std::make_pair (355, 0), std::make_pair (499, 355), std::make_pair (72, 72) })
        EXPECT_EQ (brush->getValue (p.first, p.second), 0) << p.first << "," << p.second;

    // A regular octagon in a square of side 500 cuts 500 / (2 + sqrt 2), about 146.4, off each
    // corner. The count of zero pixels along the top row measures that cut, with one pixel allowed
    // for rounding.
    int cutAlongTopEdge = 0;
    while (brush->getValue (cutAlongTopEdge, 0) == 0)
        ++cutAlongTopEdge;
    EXPECT_NEAR (cutAlongTopEdge, 146, 1);

    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x)
        {
            // The mask holds just 0 and 255, with no soft edge. Mirroring in x and swapping x with
            // y together imply the vertical mirror too.
            const auto v = brush->getValue (x, y);
            ASSERT_TRUE (v == 0 || v == 255);
            ASSERT_EQ (v, brush->getValue (499 - x, y));
            ASSERT_EQ (v, brush->getValue (y, x));
        }
}

TEST (OctagonBrush, SharedBrushIsMadeOnceWithTheSameBytes)
{
    const auto shared = sharedOctagonBrush();
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (sharedOctagonBrush().get(), shared.get());

    const auto fresh = createOctagonBrush();
    ASSERT_NE (fresh, nullptr);
    EXPECT_TRUE (TestPictures::sameBytes (*shared, *fresh));
}
