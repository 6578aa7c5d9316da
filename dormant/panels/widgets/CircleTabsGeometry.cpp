/*
 * Turns picture sizes and a page count into dot rectangles and the size of their holder.
 */
#include "dormant/panels/widgets/CircleTabsGeometry.h"

CircleTabsLayout layoutCircleTabs (juce::Point<int> normalDotSize, juce::Point<int> activeDotSize, int count)
{
    CircleTabsLayout layout;
    const int dotWidth = activeDotSize.x / 2, dotHeight = activeDotSize.y / 2;
    // An active picture 20 wide gives a pitch of 15: three dots start at 0, 15 and 30 in a holder
    // 45 wide.
    const int pitch = dotWidth + 5;
    count = juce::jmax (0, count);
    layout.holderSize = { pitch * count, normalDotSize.y / 2 + 3 };
    layout.dots.reserve ((size_t) count);
    for (int i = 0, x = 0; i < count; ++i, x += pitch)
        layout.dots.emplace_back (x, 0, dotWidth, dotHeight);
    return layout;
}
