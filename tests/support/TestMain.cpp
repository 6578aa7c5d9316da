#include "platform/ThreadChecks.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
    /** A broken thread rule fails the test that broke it, in every build of the tests. */
    void failTheRunningTest (const char* rule, const char* file, int line)
    {
        ADD_FAILURE_AT (file, line) << "called off " << rule;
    }

    /** The test programs see no display but one started for them: own-display.sh names it in
        MORVANE_TEST_DISPLAY as well as in DISPLAY. Any other (a desktop terminal's DISPLAY, or
        the ":0.0" the framework takes when DISPLAY is unset) is replaced by one that cannot be
        reached, and WAYLAND_DISPLAY is dropped, so that the windows the tests make never land on
        the user's screen and behave as they do on a machine without a display.
    */
    void keepOnlyAnOwnDisplay()
    {
        const char* display = std::getenv ("DISPLAY");
        const char* own = std::getenv ("MORVANE_TEST_DISPLAY");

        if (display == nullptr || own == nullptr || *own == 0 || std::strcmp (display, own) != 0)
        {
            ::setenv ("DISPLAY", TestFiles::unreachableDisplay(), 1);
            ::unsetenv ("MORVANE_TEST_DISPLAY");
            ::unsetenv ("XAUTHORITY");
        }

        ::unsetenv ("WAYLAND_DISPLAY");
    }
}

int main (int argc, char** argv)
{
    // One known environment whatever the machine and the user's session. CTest runs many test
    // processes at once: each gets its own HOME, temporary and runtime folders so that no two of
    // them can write under the same name, and no desktop entry, configuration or font folder of
    // the user or the system is read.
    TestFiles::PrivateUserFolders privateFolders;
    keepOnlyAnOwnDisplay();
    ::unsetenv ("JUCE_FONT_PATH");
    ThreadChecks::setHandler (failTheRunningTest);
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
