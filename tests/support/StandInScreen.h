#pragma once

#include "frameworkinternals/gui/WindowSystemInternals.h"

/** While it lives, the framework knows a 1024 x 768 screen even without an X server, so that a
    window that lays itself out on its screen (the framework's alert window, a pop-up menu) can be
    built, shown and answered in-process. Its window then has a peer that draws and shows nothing
    and never holds the keyboard: keys sent through the peer go to the window itself, as they do
    to the modal window when the keyboard is elsewhere.

    The screen is the main one at 0, 0 (scale 1, 96 dpi), listed only when the framework's list of
    displays was empty, as it is without an X server, and taken out again at the end. With a real
    screen it changes nothing. Message thread.
*/
class StandInScreen
{
public:
    StandInScreen()
    {
        juce::Displays::Display screen {};
        screen.isMain = true;
        screen.totalArea = screen.userArea = { 0, 0, 1024, 768 };
        screen.scale = 1.0;
        screen.dpi = 96.0;
        listed = FrameworkInternals::addStandInScreen (screen);
    }

    ~StandInScreen()
    {
        if (listed)
            FrameworkInternals::removeStandInScreen();
    }

private:
    bool listed = false;

    JUCE_DECLARE_NON_COPYABLE (StandInScreen)
};
