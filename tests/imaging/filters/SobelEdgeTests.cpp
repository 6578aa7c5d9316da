/*
 * Checks sobelEdgeMagnitude on small byte masks with results worked out by hand. The first test
 * compares two crossing steps with a table, then repeats the call in place with 1 and 4 bands. The
 * second covers masks without inner pixels and the inputs that must be refused.
 */
#include "imaging/filters/SobelEdge.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace
{
    using Mask = KwRef<KwImageAlphaByte>;
}

TEST (SobelEdge, StepEdgesAndBorders)
{
    // A vertical step of 10 between columns 2 and 3, and a horizontal step of 100 from row 4.
    auto mask = KwImageAlphaByte::create (7, 6);

    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            mask->getRowPointer (y)[x] = static_cast<std::uint8_t> ((x >= 3 ? 10 : 0) + (y >= 4 ? 100 : 0));

    auto out = KwImageAlphaByte::create (7, 6);
    // Filled with 99 so the zeros expected on the border prove that they are written, not left
    // over.
    out->fill (99);
    ASSERT_TRUE (sobelEdgeMagnitude (*mask, *out));

    // The weights 1 + 2 + 1 turn the step of 10 into 40 on both columns beside it, and the step of
    // 100 into 400.
    const std::uint8_t expected[6][7] = {
        { 0, 0,  0,  0, 0, 0, 0 },
        { 0, 0, 40, 40, 0, 0, 0 },
        { 0, 0, 40, 40, 0, 0, 0 },
        { 0, 255, 255, 255, 255, 255, 0 },   // 400 clamps to 255
        { 0, 255, 255, 255, 255, 255, 0 },
        { 0, 0,  0,  0, 0, 0, 0 },
    };

    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ (out->getRowPointer (y)[x], expected[y][x]) << x << "," << y;

    // In place gives the same, and so does any band count.
    for (int bands : { 1, 4 })
    {
        auto inPlace = mask->createCopy();
        ASSERT_TRUE (sobelEdgeMagnitude (*inPlace, *inPlace, bands));
        EXPECT_TRUE (TestPictures::sameBytes (*out, *inPlace)) << bands;
    }
}

TEST (SobelEdge, TinyAndMismatchedMasks)
{
    // With a side under 3 no pixel has neighbours on both sides, so the whole mask must become 0.
    for (auto size : { std::make_pair (1, 1), std::make_pair (2, 9), std::make_pair (9, 2) })
    {
        auto mask = KwImageAlphaByte::create (size.first, size.second);
        mask->fill (200);
        ASSERT_TRUE (sobelEdgeMagnitude (*mask, *mask));

        for (std::size_t i = 0; i < mask->getByteCount(); ++i)
            EXPECT_EQ (mask->getData()[i], 0);
    }

    KwImageAlphaByte a (4, 4), b (5, 4), empty;
    EXPECT_FALSE (sobelEdgeMagnitude (a, b));
    EXPECT_FALSE (sobelEdgeMagnitude (empty, empty));
}
