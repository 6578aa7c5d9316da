#pragma once

#include <juce_core/juce_core.h>

/** What a launch says instead of starting a window when it cannot start one of its own (a "-r"
    line whose input does not exist, which runs no job): one line for the standard error stream
    and the exit status.
*/
struct InsteadOfAWindow
{
    juce::String line;    ///< empty: the launch has nothing of its own to say
    int exitStatus = 0;
};

/** Runs the desktop program: the window, its controller and the message loop, after the
    single-instance check (a second launch hands its command line to the running instance and
    returns 0 once that instance has taken it). Started with "--crash-report <file>" it only
    shows the crash message box.

    Where no display can be opened it says so in one line on the standard error stream and
    returns 1 (or says and returns what `instead` gives), before anything else is set up (no
    crash handler, no window). The framework logger's lines go to the file $MORVANE_LOG names, else nowhere.

    @param instead  when its line is set, what the launch says and returns where another instance
                    runs (nothing is handed over) or no display can be opened
    @returns the process's exit status
*/
int runMorvaneDesktop (int argc, char* argv[], const InsteadOfAWindow& instead = {});
