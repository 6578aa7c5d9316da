/*
 * Feeds a table of display widths to computeInitialContentSize and compares both dimensions;
 * widths of 2560 and below, 0 included, expect 1024 by 660, while 3840 and 7680 expect larger
 * sizes.
 */
#include "app/MainWindowSize.h"

#include <gtest/gtest.h>

TEST (MainWindowSize, InitialContentSizeFromTheDisplayWidth)
{
    struct Case { int displayWidth, width, height; };

    // The computed height (at least 601) never undercuts the window's own minimum of 660.
    for (const auto c : { Case { 1920, 1024, 660 }, Case { 2560, 1024, 660 }, Case { 3840, 1152, 748 },
                          Case { 7680, 1920, 1497 }, Case { 0, 1024, 660 }, Case { 800, 1024, 660 } })
    {
        const auto size = MainWindowSize::computeInitialContentSize (c.displayWidth);
        EXPECT_EQ (size.x, c.width) << c.displayWidth;
        EXPECT_EQ (size.y, c.height) << c.displayWidth;
    }
}
