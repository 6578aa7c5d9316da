#include "platform/LaunchedPrograms.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace
{
    /** Serves the message loop until done() holds or about 10 s have passed. */
    template <class Done>
    bool serveUntil (Done&& done)
    {
        for (int i = 0; i < 1000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return done();
    }
}

TEST (LaunchedPrograms, EveryEndIsCollectedAndReportedWithItsStatus)
{
    const juce::ScopedJuceInitialiser_GUI gui;

    struct Case { const char* script; int status; };
    const Case cases[] = { { "exit 0", 0 }, { "exit 3", LaunchedPrograms::noProgramFound }, { "kill -TERM $$", 128 + 15 } };

    juce::Array<int> statuses;

    for (const auto& c : cases)
        ASSERT_TRUE (LaunchedPrograms::start ({ "sh", "-c", c.script }, [&statuses] (int status) { statuses.add (status); }));

    ASSERT_TRUE (LaunchedPrograms::start ({ "true" }));   // no handler: collected all the same
    ASSERT_TRUE (serveUntil ([&] { return LaunchedPrograms::getNumRunning() == 0; }));

    statuses.sort();
    EXPECT_EQ (statuses, juce::Array<int> ({ 0, 3, 143 }));

    // Nothing of ours is left to collect: no zombie stays behind.
    int status = 0;
    EXPECT_EQ (::waitpid (-1, &status, WNOHANG), -1);
}

TEST (LaunchedPrograms, AProgramThatCannotRunIsRefusedAtOnce)
{
    const juce::ScopedJuceInitialiser_GUI gui;

    EXPECT_FALSE (LaunchedPrograms::start ({ "morvane-no-such-program-anywhere", "https://example.org" }));
    EXPECT_FALSE (LaunchedPrograms::start ({ "/dev/null" }));
    EXPECT_FALSE (LaunchedPrograms::start ({}));
    EXPECT_EQ (LaunchedPrograms::getNumRunning(), 0);
}
