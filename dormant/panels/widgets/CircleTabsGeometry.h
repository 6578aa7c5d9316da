#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The page dots of KwCircleTabsComponent: a holder centred in the component, holding one dot per
    page side by side. Pictures are stored at twice their shown size.
*/
struct CircleTabsLayout
{
    juce::Point<int> holderSize;                  ///< width x height of the holder
    std::vector<juce::Rectangle<int>> dots;       ///< each dot in the holder's coordinates
};

/** The holder is ((active width / 2 + 5) x count) by (normal height / 2 + 3) in integers; dot i
    lies at x = i x (active width / 2 + 5), y = 0, active width / 2 by active height / 2. A count
    below 1 gives a zero-width holder and no dots.
*/
CircleTabsLayout layoutCircleTabs (juce::Point<int> normalDotSize, juce::Point<int> activeDotSize, int count);
