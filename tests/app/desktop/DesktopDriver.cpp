// The desktop program without the batch-job front end, for the end-to-end tests.
#include "app/MorvaneDesktop.h"

int main (int argc, char* argv[])
{
    return runMorvaneDesktop (argc, argv);
}
