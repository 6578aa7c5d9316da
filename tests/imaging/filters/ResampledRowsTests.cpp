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

// A picture wider than one segment, read a run of columns at a time as the render reads it
// (every row of a run, then the next run) and in runs that start anywhere: each run holds the
// bytes of the resized, then flipped, whole picture.
TEST (ResampledRows, SegmentsOfAWidePictureEqualTheResizedAndFlippedPicture)
{
    const int span = ResampledRows::maxSegment;

    struct Case
    {
        int srcW, srcH, width, height;
    };

    const Case cases[] = {
        { 37, 5, 2 * span + 17, 3 },           // bilinear, a short last run
        { 3 * span + 5, 4, 2 * span + 1, 3 },   // area average
        { span + 9, 2, span + 9, 2 },           // copied
        { 5, 3, span + 1, 1 },                  // one row, a last run of one pixel
    };

    for (const auto& c : cases)
    {
        const auto source = TestPictures::makePhotoLike (c.srcW, c.srcH, 7);

        for (int flips = 0; flips < 4; ++flips)
        {
            const bool flipH = (flips & 1) != 0, flipV = (flips & 2) != 0;
            auto expected = source->createCopy();
            ASSERT_TRUE (resize (*expected, c.width, c.height, ResampleType::automatic));
            if (flipH) expected->flip (true);
            if (flipV) expected->flip (false);

            const ResampledRows rows (*source, c.width, c.height, flipH, flipV);
            ResampledRows::Cursor cursor (rows);
            int differing = 0;

            auto check = [&] (int y, int first, int count)
            {
                differing += std::memcmp (rows.segment (y, first, count, cursor), expected->getRowPointer (y) + first * 4,
                                          static_cast<std::size_t> (count) * 4) != 0;
            };

            for (int first = 0; first < c.width; first += span)
                for (int y = 0; y < c.height; ++y)
                    check (y, first, std::min (span, c.width - first));

            // Runs that straddle the others, back and forth, the same run twice in a row.
            for (const int first : { span - 3, 1, c.width - 7, span / 2, span / 2 })
                for (int y = c.height - 1; y >= 0; --y)
                    check (y, first, std::min ({ span, c.width - first, 1000 }));

            EXPECT_EQ (differing, 0) << c.srcW << "x" << c.srcH << " to " << c.width << "x" << c.height << " flips " << flips;
        }
    }
}
