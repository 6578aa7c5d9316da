#pragma once

#include "frameworkinternals/gui/WindowSystemInternals.h"

/** While it lives, the framework knows a 1024 x 768 screen even without an X server, so that a
    window that lays itself out on its screen (the framework's alert window, a pop-up menu) can be
    built, shown and answered in-process. Its window then has a peer that draws and shows nothing
    and never holds the keyboard: keys sent through the peer go to the window itself, as they do
    to the modal window when the keyboard is elsewhere. With a real screen it changes nothing.
    Message thread.
*/
using StandInScreen = FrameworkInternals::StandInScreen;
