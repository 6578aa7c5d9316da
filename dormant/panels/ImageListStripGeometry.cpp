/*
 * Sizes and places the strip's thumbnails by running a cursor along each row.
 */
#include "dormant/panels/ImageListStripGeometry.h"

ImageListStripLayout layoutImageListStrip (int count, int rows, int scrollerHeight)
{
    ImageListStripLayout layout;
    rows = juce::jmax (1, rows);
    count = juce::jmax (0, count);
    const int s = juce::jmax (1, scrollerHeight - 20);
    const int columns = (count + rows - 1) / rows;

    layout.thumbnailSize = s;
    layout.width = columns * (s + 15) + 15;

    int x = 15, y = 5;
    for (int i = 0; i < count; ++i)
    {
        layout.cells.emplace_back (x, y, s + 8, s + 8);
        x += s + 15;
        // With 5 thumbnails, 2 rows and s = 80 the width is 300; after the third cell x = 300, so
        // the cursor wraps.
        if (x + s > layout.width)
        {
            x = 15;
            y += s + 15;
        }
    }

    layout.height = y;
    return layout;
}
