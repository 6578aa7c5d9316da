#include "imaging/filters/Resample.h"
#include "imaging/filters/ResampledRows.h"
#include "imaging/pixels/ParallelRows.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

// Each row made in place holds the bytes of the resized, then flipped, whole picture.
TEST (ResampledRows, RowsEqualTheResizedAndFlippedPicture)
{
    struct Case
    {
        int srcW, srcH, width, height;
    };

    const Case cases[] = {
        { 37, 23, 37, 23 },     // the same size: copied
        { 37, 23, 101, 70 },    // larger: bilinear
        { 101, 70, 37, 23 },    // smaller: area average
        { 37, 23, 20, 61 },     // narrower but taller: area average
        { 37, 23, 90, 9 },      // wider but shorter: bilinear
        { 37, 23, 37, 50 },     // same width, taller
        { 1, 1, 5, 4 },
        { 64, 64, 1, 1 },
        { 150, 100, 600, 400 },  // the wash's 4x
        { 300, 200, 600, 400 },  // the paper's 2x
        { 100, 60, 370, 222 },   // 3.7x
        { 33, 21, 301, 77 },     // odd widths, tails shorter than a vector
        { 7, 5, 29, 13 },        // narrower than a vector's pixels
        { 37, 23, 1, 300 },      // a texture under a picture one pixel wide: rows repeat
        { 37, 23, 3, 97 },
    };

    for (const auto& c : cases)
    {
        const auto source = TestPictures::makePhotoLike (c.srcW, c.srcH, 5);

        for (int flips = 0; flips < 4; ++flips)
        {
            const bool flipH = (flips & 1) != 0, flipV = (flips & 2) != 0;
            auto expected = source->createCopy();
            ASSERT_TRUE (resize (*expected, c.width, c.height, ResampleType::automatic));
            if (flipH) expected->flip (true);
            if (flipV) expected->flip (false);

            const ResampledRows rows (*source, c.width, c.height, flipH, flipV);

            for (const bool refuse : { false, true })
            {
                ResampleCore::refuseWideVectorsForTests (refuse);
                int differing = 0;

                // Bottom to top as well, so the rows a cursor keeps are met in both orders.
                {
                    ResampledRows::Cursor cursor (rows);

                    for (int pass = 0; pass < 2; ++pass)
                        for (int i = 0; i < c.height; ++i)
                        {
                            const int y = pass == 0 ? i : c.height - 1 - i;
                            differing += std::memcmp (rows.row (y, cursor), expected->getRowPointer (y),
                                                      static_cast<std::size_t> (c.width) * 4) != 0;
                        }
                }

                // In bands, a fresh cursor each, as the render reads them.
                for (const int bands : { 2, 8 })
                    for (int band = 0; band < std::min (bands, c.height); ++band)
                    {
                        ResampledRows::Cursor cursor (rows);
                        const int n = std::min (bands, c.height);

                        for (int y = ParallelRows::bandStart (c.height, n, band); y < ParallelRows::bandStart (c.height, n, band + 1); ++y)
                            differing += std::memcmp (rows.row (y, cursor), expected->getRowPointer (y),
                                                      static_cast<std::size_t> (c.width) * 4) != 0;
                    }

                ResampleCore::refuseWideVectorsForTests (false);
                EXPECT_EQ (differing, 0) << c.srcW << "x" << c.srcH << " to " << c.width << "x" << c.height
                                         << " flips " << flips << (refuse ? " baseline" : " wide");
            }
        }
    }
}
