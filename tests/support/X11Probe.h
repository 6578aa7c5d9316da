#pragma once

#include "platform/NativePath.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

/** The desktop checks' X11 probe (a client of its own) for tests that need a real display: CTest
    runs them under an X server of their own, naming the probe in MORVANE_X11_PROBE; the
    program's suite run has neither, and such tests skip. */
namespace X11Probe
{
    /** The probe's path, or empty when there is no display of the test's own (started by
        own-display.sh) or no probe to act on it. */
    inline juce::String find()
    {
        const auto own = NativePath::environment ("MORVANE_TEST_DISPLAY");

        if (own.isEmpty() || NativePath::environment ("DISPLAY") != own)
            return {};

        return NativePath::environment ("MORVANE_X11_PROBE");
    }

    /** Runs the probe with arguments to its end, running the message loop meanwhile when there is
        one (the probe may wait for what the program does). @returns true when it succeeded
    */
    inline bool run (const juce::String& probe, const juce::StringArray& arguments, bool runMessageLoop = true)
    {
        juce::StringArray command (probe);
        command.addArray (arguments);
        juce::ChildProcess process;

        if (! process.start (command, 0))
            return false;

        // The framework keeps a child's status only from the call that finds it ended: a later
        // call reads it as 0.
        bool ended = false;

        if (runMessageLoop && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            TestMessageLoop::runUntil ([&] { return ended || (ended = ! process.isRunning()); }, 60000);
        else
            ended = process.waitForProcessToFinish (60000);

        return ended && process.getExitCode() == 0;
    }

    /** The probe, having made the window manager's atoms on the display before the framework
        opens it (it looks them up only then). */
    struct PreparedDisplay
    {
        PreparedDisplay() : probe (find()), prepared (probe.isNotEmpty() && run (probe, { "prepare" }, false)) {}

        const juce::String probe;
        const bool prepared;   ///< the probe ran "prepare"
    };

    /** A test fixture Fixture (which may start the framework as it is made) on the test's own
        display, prepared first; without one the test skips. */
    template <class Fixture>
    class OnItsDisplay : protected PreparedDisplay, public Fixture
    {
    protected:
        void SetUp() override
        {
            if (probe.isEmpty())
                GTEST_SKIP() << "needs an X server and the X11 probe";

            ASSERT_TRUE (prepared);
            Fixture::SetUp();
        }
    };
}
