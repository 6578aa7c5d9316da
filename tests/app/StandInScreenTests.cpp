#include "DisplayTestSupport.h"
#include "support/StandInScreen.h"

#include <gtest/gtest.h>

namespace
{
using DisplayStandInScreen = DisplayTest;

/** The framework's screens, each as its area. */
juce::StringArray screenAreas()
{
    juce::StringArray areas;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        areas.add (display.totalArea.toString());

    return areas;
}
}

// The tests lay their dialogs out on a stand-in screen only where the framework knows none: on a
// real display the framework's screens stay as they are, while it lives and after, so that a
// whole run under a display of its own places every window on the screens that display has.
TEST_F (DisplayStandInScreen, ARealDisplaysScreensStayAsTheyAre)
{
    const auto before = screenAreas();
    ASSERT_FALSE (before.isEmpty());
    {
        StandInScreen screen;
        EXPECT_EQ (screenAreas(), before);
    }
    EXPECT_EQ (screenAreas(), before);
}
