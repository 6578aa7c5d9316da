#include "app/MorvaneDesktop.h"

#include <cstdio>

int runMorvaneDesktop (int, char*[])
{
    std::fprintf (stderr, "morvane: the window is not available in this build\n");
    return 1;
}
