#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The thumbnail strip of KwHorizontalMobileImageList: thumbnails of size s in rows, 15 pixels
    apart, starting at (15, 5). */
struct ImageListStripLayout
{
    int thumbnailSize = 0;                         ///< s: the scroller's height - 20
    int width = 0;                                 ///< the inside component's width
    int height = 0;                                ///< the inside component's height (final cursor y)
    std::vector<juce::Rectangle<int>> cells;       ///< each thumbnail button, (s + 8) square
};

/** Lays out count thumbnails in rows rows for a scroller height: the inside component is
    ceil(count / rows) x (s + 15) + 15 wide, so every thumbnail of the last column lies inside it;
    a cursor at x = 15, y = 5 advances by s + 15 and wraps to the next row when x + s passes the
    width. A row count below 1 counts as 1.
*/
ImageListStripLayout layoutImageListStrip (int count, int rows, int scrollerHeight);
