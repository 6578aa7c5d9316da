#pragma once

/** Runs Morvane as a desktop application: the window, the menus and the message loop, until
    the user quits.

    The program entry calls it for every command line that is not an armed "-r" batch job (a
    batch job runs without a display and never reaches it).

    @param argc  the argument count main() received
    @param argv  the arguments main() received
    @returns the process exit status
*/
int runMorvaneDesktop (int argc, char* argv[]);
