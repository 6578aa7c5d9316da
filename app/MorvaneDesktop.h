#pragma once

/** Runs the desktop program: the window, its controller and the message loop, after the
    single-instance check (a second launch hands its command line to the running instance and
    returns 0). Started with "--crash-report <file>" it only shows the crash message box.
    @returns the process's exit status
*/
int runMorvaneDesktop (int argc, char* argv[]);
