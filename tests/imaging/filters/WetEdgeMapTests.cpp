#include "imaging/filters/WetEdgeMap.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    using Mask = KwRef<KwImageAlphaByte>;

    bool allZero (const KwImageAlphaByte& mask)
    {
        for (std::size_t i = 0; i < mask.getByteCount(); ++i)
            if (mask.getData()[i] != 0)
                return false;

        return true;
    }
}

TEST (WetEdgeMap, FlatGreyHasNoEdges)
{
    KwImageAlphaByte grey (80, 60), out (80, 60);
    grey.fill (126);
    out.fill (99);
    ASSERT_TRUE (buildWetEdgeMap (grey, out, 0.325f, 0.55f, 1501.0f / 1500.0f));
    EXPECT_TRUE (allZero (out));
}

TEST (WetEdgeMap, MarksTheEdgesOfPaintAreas)
{
    // Two flat areas meeting at column 40: the mask is strong along the boundary and empty far from it.
    KwImageAlphaByte grey (80, 60), out (80, 60);

    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            grey.getRowPointer (y)[x] = x < 40 ? 60 : 190;

    ASSERT_TRUE (buildWetEdgeMap (grey, out, 0.325f, 0.55f, 1.0f));

    for (int y = 0; y < 60; ++y)
    {
        EXPECT_EQ (out.getRowPointer (y)[5], 0) << y;
        EXPECT_EQ (out.getRowPointer (y)[75], 0) << y;
    }

    // The boundary is the row's peak; the softening blur spreads the two-pixel line, so the peak
    // stays well below 255.
    const auto* row = out.getRowPointer (30);
    const int peak = *std::max_element (row, row + 80);
    EXPECT_GT (peak, 100);
    EXPECT_EQ (std::max (row[39], row[40]), peak);
}

TEST (WetEdgeMap, ThinMasksAndMismatches)
{
    // The median's radius (up to 12) shrinks to what a thin mask can hold.
    struct Size { int w, h; };

    for (auto size : { Size { 1, 1 }, Size { 1, 50 }, Size { 50, 1 }, Size { 1501, 1 }, Size { 7, 300 } })
    {
        auto grey = KwImageAlphaByte::create (size.w, size.h);

        for (std::size_t i = 0; i < grey->getByteCount(); ++i)
            grey->getData()[i] = static_cast<std::uint8_t> ((i * 97) & 0xff);

        KwImageAlphaByte out (size.w, size.h);
        EXPECT_TRUE (buildWetEdgeMap (*grey, out, 0.55f, 1.0f, 1.0f)) << size.w << "x" << size.h;
    }

    KwImageAlphaByte a (10, 10), b (10, 11), empty;
    EXPECT_FALSE (buildWetEdgeMap (a, b, 0.3f, 0.5f, 1.0f));
    EXPECT_FALSE (buildWetEdgeMap (empty, empty, 0.3f, 0.5f, 1.0f));
}
