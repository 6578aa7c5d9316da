/*
 * Checks how a pure layout function places thumbnails in a strip, first cell by cell for one row
 * and then by strip width and last row for several counts and row numbers.
 */
#include "dormant/panels/ImageListStripGeometry.h"

#include <gtest/gtest.h>

TEST (ImageListStrip, PositionsAndEveryThumbnailInsideTheStrip)
{
    // Scroller 100 high: s = 80, step 95.
    const auto three = layoutImageListStrip (3, 1, 100);
    EXPECT_EQ (three.thumbnailSize, 80);
    EXPECT_EQ (three.width, 3 * 95 + 15);
    ASSERT_EQ (three.cells.size(), 3u);
    EXPECT_EQ (three.cells[0], juce::Rectangle<int> (15, 5, 88, 88));
    EXPECT_EQ (three.cells[1].getPosition(), juce::Point<int> (15 + 95, 5));
    EXPECT_EQ (three.cells[2].getPosition(), juce::Point<int> (15 + 2 * 95, 5));

    // The columns are the count divided by the rows, rounded up, and cells fill row by row. For 7
    // in 3 rows that gives 3 + 3 + 1, so the last cell is in the third row at y = 5 + 2 * 95 = 195
    // and the width is 3 * 95 + 15 = 300.
    const struct { int count, rows, columns, lastRowY; } cases[] = {
        { 5, 2, 3, 100 },     // 3 + 2: the fifth is in the second row, inside the strip
        { 4, 2, 2, 100 },
        { 1, 3, 1, 5 },
        { 7, 3, 3, 195 },
        { 2, 0, 2, 5 },       // no rows counts as one (no division by zero)
        { 0, 2, 0, 5 },
    };
    for (const auto& c : cases)
    {
        const auto layout = layoutImageListStrip (c.count, c.rows, 100);
        EXPECT_EQ (layout.width, c.columns * 95 + 15) << c.count << "/" << c.rows;
        for (const auto& cell : layout.cells)
        {
            EXPECT_LE (cell.getX() + layout.thumbnailSize, layout.width) << c.count << "/" << c.rows;
        }
        // A count of 0 has no last cell to ask for; its width of 15 is still checked above.
        if (! layout.cells.empty())
        {
            EXPECT_EQ (layout.cells.back().getY(), c.lastRowY) << c.count << "/" << c.rows;
        }
    }
}
