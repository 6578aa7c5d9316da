#include "platform/ThreadChecks.h"
#include "support/TestFiles.h"
#include "support/X11Probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <signal.h>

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

    /** The signals are as a shell's foreground command gets them, whatever started the program: a
        shell script's background command (own-display.sh runs its command so) ignores SIGINT and
        SIGQUIT, nohup SIGHUP, and what a test starts would inherit that and keep the signal
        ignored, as the programs do for a signal ignored from the start.
    */
    void defaultSignals()
    {
        for (const int signalNumber : { SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE })
            ::signal (signalNumber, SIG_DFL);

        sigset_t none;
        ::sigemptyset (&none);
        ::sigprocmask (SIG_SETMASK, &none, nullptr);
    }

    /** On a display of its own with the X11 probe at hand, the probe makes the window manager's
        atoms before any test runs: the framework looks some of them up only if they exist, once,
        when it first opens the display, and a window of a later test would be given the missing
        ones (None) as properties, which the server refuses (BadAtom) and the program ends. The
        first test to open the display may be any of them, so it is done here, not in the tests
        that look at the screen. A program run by hand under own-display.sh has no
        MORVANE_X11_PROBE: the probe built beside it prepares the display then (the tests that
        act through the probe still skip without the variable).
    */
    void prepareAnOwnDisplay()
    {
        auto probe = X11Probe::find();

        if (probe.isEmpty() && NativePath::environment ("MORVANE_TEST_DISPLAY").isNotEmpty())
        {
            const auto built = TestFiles::binaryDir().getChildFile ("tests/morvane-x11-probe");

            if (NativePath::exists (built))
                probe = built.getFullPathName();
        }

        if (probe.isNotEmpty() && ! X11Probe::run (probe, { "prepare" }, false))
            std::fprintf (stderr, "the X11 probe could not prepare the display %s\n", std::getenv ("DISPLAY"));
    }

    /** The status of a run in which no test failed: 77 when it had tests to run and every one of
        them skipped (none passed), which CTest's entries take as skipped (SKIP_RETURN_CODE), else
        0. The lines a run prints cannot tell a skip from a failure: a run whose only test failed
        also ends with "[  PASSED  ] 0 tests.".
    */
    int statusOfPassingRun (const testing::UnitTest& run)
    {
        const bool allSkipped = run.test_to_run_count() > 0 && run.successful_test_count() == 0
                                  && run.failed_test_count() == 0 && ! run.ad_hoc_test_result().Failed();
        return allSkipped ? 77 : 0;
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
    prepareAnOwnDisplay();
    defaultSignals();
    ::unsetenv ("JUCE_FONT_PATH");
    ThreadChecks::setHandler (failTheRunningTest);
    testing::InitGoogleTest (&argc, argv);
    const int status = RUN_ALL_TESTS();
    return status == 0 ? statusOfPassingRun (*testing::UnitTest::GetInstance()) : status;
}
