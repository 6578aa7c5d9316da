#pragma once

#include <juce_graphics/juce_graphics.h>

/** The main window's size rules. */
namespace MainWindowSize
{
    /** The smallest and largest window the user can drag to. */
    constexpr int minimumWidth = 1024, minimumHeight = 660;
    constexpr int maximumWidth = 15000, maximumHeight = 15000;

    /** The first content size, from the width of the bounding box of all displays:
        a = int (0.3 x width); the width is a limited to 1024 .. 1920; the height is
        int (0.65 x a), at least 601, and never below the window's minimum height (660), which
        the window would enforce anyway.
    */
    juce::Point<int> computeInitialContentSize (int totalDisplayWidth) noexcept;
}
