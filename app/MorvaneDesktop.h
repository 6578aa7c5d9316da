#pragma once

/** Runs the desktop program: the window, its controller and the message loop, after the
    single-instance check (a second launch hands its command line to the running instance and
    returns 0). Started with "--crash-report <file>" it only shows the crash message box.

    Where no display can be opened it says so in one line on the standard error stream and
    returns 1, whatever the command line, before anything else is set up (no crash handler, no
    window). The framework logger's lines go to the file $MORVANE_LOG names, else nowhere.
    @returns the process's exit status
*/
int runMorvaneDesktop (int argc, char* argv[]);

/** JUCE opens the X libraries at run time and closes them at quit, which unmaps them while the
    memory they still point at is alive: the leak checker then sees that memory as lost. Holding
    them open for the life of the process keeps what they own reachable. Call it before the
    framework's GUI starts; runMorvaneDesktop does.
*/
void keepWindowSystemLibrariesLoaded();
