#pragma once

#include "frameworkinternals/gui/WindowSystemInternals.h"
#include "app/SharedAppObjects.h"
#include "support/TestFiles.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** A test with the framework's message loop and a fresh HOME of its own, so the per-user
    folder (settings, presets, cache file) starts empty; the shared objects are destroyed after
    each test.
*/
class AppTest : public testing::Test
{
protected:
    AppTest()
        : oldHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
    {
        ::setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);

        // As the program does: the X libraries stay loaded, so what they keep for the life of
        // the process (the cursor theme's resource database) is not lost when the framework
        // lets go of them at exit.
        FrameworkInternals::keepWindowSystemLibrariesLoaded();
    }

    ~AppTest() override
    {
        SharedAppObjects::destroy();
        ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    }

    /** The per-user folder of the program under the test's HOME. */
    juce::File appFolder() const { return home.getChildFile (".config/Morvane"); }

    /** Runs the message loop for ms milliseconds. */
    static void runLoop (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    /** Runs the message loop until done() holds, for at most maxMs milliseconds (a loaded
        machine runs timers late).
        @returns done()
    */
    template <class Done>
    static bool runLoopUntil (Done&& done, int maxMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (maxMs);

        while (! done() && juce::Time::getMillisecondCounter() < end)
            runLoop (10);

        return done();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    TestFiles::ScratchFolder home;
    juce::String oldHome;
};
