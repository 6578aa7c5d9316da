/*
 * Derives the first window size from the combined display width.
 */
#include "app/MainWindowSize.h"

namespace MainWindowSize
{
juce::Point<int> computeInitialContentSize (int totalDisplayWidth) noexcept
{
    const int a = (int) (0.3 * (double) totalDisplayWidth);
    const int width = juce::jmax (minimumWidth, juce::jmin (a, 1920));
    // Uses the uncapped a: 7680 gives 1920 by 1497.
    const int height = juce::jmax ((int) (0.65 * (double) a), 601, minimumHeight);
    return { width, height };
}
}
