#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** While it lives, the framework knows a 1024 x 768 screen even without an X server, so that a
    window that lays itself out on its screen (the framework's alert window) can be built, shown
    and answered in-process. Its window then has a peer that draws and shows nothing and never
    holds the keyboard: keys sent through the peer go to the window itself, as they do to the
    modal window when the keyboard is elsewhere. With a real screen it changes nothing.
    Message thread.
*/
class StandInScreen
{
public:
    StandInScreen()
    {
        if (! screens().displays.isEmpty())
            return;

        juce::Displays::Display screen {};
        screen.isMain = true;
        screen.totalArea = screen.userArea = { 0, 0, 1024, 768 };
        screen.scale = 1.0;
        screen.dpi = 96.0;
        screens().displays.add (screen);
        listed = true;
    }

    ~StandInScreen()
    {
        if (listed)
            screens().displays.clear();
    }

private:
    static juce::Displays& screens() { return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()); }

    bool listed = false;

    JUCE_DECLARE_NON_COPYABLE (StandInScreen)
};
