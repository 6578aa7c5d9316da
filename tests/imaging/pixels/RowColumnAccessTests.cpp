#include "imaging/pixels/RowColumnAccess.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>

TEST (RowColumnAccess, RowsAndColumnsRoundTripAndStayInside)
{
    KwImageRgbaBytes picture (3, 2);

    ASSERT_TRUE (setRow (picture, 1, { 1, 2, 3 }));
    ASSERT_TRUE (setColumn (picture, 2, { 7, 8 }));

    std::vector<std::uint32_t> values;
    getRow (picture, 1, values);
    EXPECT_EQ (values, (std::vector<std::uint32_t> { 1, 2, 8 }));
    getColumn (picture, 2, values);
    EXPECT_EQ (values, (std::vector<std::uint32_t> { 7, 8 }));
    getColumn (picture, 0, values);
    EXPECT_EQ (values, (std::vector<std::uint32_t> { 0, 1 }));

    // Outside the picture: reads give zeros of the right length, writes are refused.
    values = { 9, 9, 9, 9 };
    getColumn (picture, 3, values);
    EXPECT_EQ (values, (std::vector<std::uint32_t> { 0, 0 }));
    getRow (picture, -1, values);
    EXPECT_EQ (values, (std::vector<std::uint32_t> { 0, 0, 0 }));

    EXPECT_FALSE (setRow (picture, 2, { 1, 2, 3 }));
    EXPECT_FALSE (setColumn (picture, -1, { 1, 2 }));

    // An array shorter than a row or column is refused whole.
    EXPECT_FALSE (setRow (picture, 0, { 5, 5 }));
    EXPECT_FALSE (setColumn (picture, 1, { 5 }));
    EXPECT_EQ (picture.getPixel (0, 0), 0u);
    EXPECT_EQ (picture.getPixel (1, 0), 0u);
}
