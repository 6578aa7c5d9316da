#include "imaging/filters/RowBoxReducer.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace
{
    /** Feeds every row of source to a reducer into a width x height picture. */
    KwRef<KwImageRgbaBytes> reduce (const KwImageRgbaBytes& source, int width, int height)
    {
        auto reduced = KwImageRgbaBytes::create (width, height);
        RowBoxReducer reducer (source.getWidth(), source.getHeight(), *reduced);

        for (int y = 0; y < source.getHeight(); ++y)
        {
            EXPECT_FALSE (reducer.isComplete());
            reducer.addRow (source.getRowPointer (y));
        }

        EXPECT_TRUE (reducer.isComplete());
        return reduced;
    }
}

// Every destination pixel is the rounded mean of its own box: a picture of 2 x 2 blocks reduces to
// the blocks' colours, an uneven split puts the longer run last, halves round up.
TEST (RowBoxReducer, EachPixelIsTheRoundedMeanOfItsBox)
{
    const auto red = PixelColour::pack (255, 200, 0, 0), blue = PixelColour::pack (255, 0, 0, 200);
    const auto blocks = TestPictures::makeFromPixels (4, 2, { red, red, blue, blue,
                                                              red, red, blue, blue });
    EXPECT_TRUE (TestPictures::samePixels (*reduce (*blocks, 2, 1), *TestPictures::makeFromPixels (2, 1, { red, blue })));

    // Seven columns into three: runs of 2, 2 and 3; the values 0 and 1 average to 1 (halves up).
    const auto ramp = TestPictures::makeFromPixels (7, 1, { PixelColour::pack (0, 0, 0, 0), PixelColour::pack (1, 1, 1, 1),
                                                            PixelColour::pack (0, 10, 0, 0), PixelColour::pack (0, 20, 0, 0),
                                                            PixelColour::pack (0, 0, 30, 0), PixelColour::pack (0, 0, 60, 0),
                                                            PixelColour::pack (0, 0, 90, 0) });
    const auto thirds = reduce (*ramp, 3, 1);
    EXPECT_EQ (thirds->getPixel (0, 0), PixelColour::pack (1, 1, 1, 1));
    EXPECT_EQ (thirds->getPixel (1, 0), PixelColour::pack (0, 15, 0, 0));
    EXPECT_EQ (thirds->getPixel (2, 0), PixelColour::pack (0, 0, 60, 0));

    // The same size copies; a flat picture stays flat at any size; rows past the count are ignored.
    const auto photo = TestPictures::makePhotoLike (37, 23, 2);
    EXPECT_TRUE (TestPictures::samePixels (*reduce (*photo, 37, 23), *photo));
    const auto grey = PixelColour::pack (255, 90, 90, 90);
    EXPECT_TRUE (TestPictures::samePixels (*reduce (*TestPictures::makeSolid (1001, 77, grey), 13, 5),
                                           *TestPictures::makeSolid (13, 5, grey)));

    auto one = KwImageRgbaBytes::create (1, 1);
    RowBoxReducer reducer (2, 1, *one);
    const std::uint8_t rows[2][8] = { { 10, 20, 30, 40, 10, 20, 30, 40 }, { 99, 99, 99, 99, 99, 99, 99, 99 } };
    reducer.addRow (rows[0]);
    reducer.addRow (rows[1]);
    EXPECT_EQ (std::memcmp (one->getRowPointer (0), rows[0], 4), 0);
}
