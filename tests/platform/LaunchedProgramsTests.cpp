/*
 * Starts real programs through LaunchedPrograms and checks what start() answers, which status the
 * handler is given and that ended children are collected. start() returns before the program ends,
 * so the tests serve the message loop until the ending shows, which is why each first sets up the
 * framework's message handling.
 */
#include "platform/LaunchedPrograms.h"
#include "platform/NativePath.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    /** Serves the message loop until done() holds or about 10 s have passed. */
    template <class Done>
    bool serveUntil (Done&& done)
    {
        // done() is asked before each turn of 10 ms, so the wait ends early; 1000 turns make the
        // 10 s.
        for (int i = 0; i < 1000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        // Asked once more, so that an ending seen in the very last turn still counts.
        return done();
    }
}

TEST (LaunchedPrograms, EveryEndIsCollectedAndReportedWithItsStatus)
{
    const juce::ScopedJuceInitialiser_GUI gui;

    struct Case { const char* script; int status; };
    // $$ is the shell's own process id: the third script ends itself with signal 15, expected as
    // 128 + 15 = 143.
    const Case cases[] = { { "exit 0", 0 }, { "exit 3", LaunchedPrograms::noProgramFound }, { "kill -TERM $$", 128 + 15 } };

    juce::Array<int> statuses;

    for (const auto& c : cases)
        ASSERT_TRUE (LaunchedPrograms::start ({ "sh", "-c", c.script }, [&statuses] (int status) { statuses.add (status); }));

    ASSERT_TRUE (LaunchedPrograms::start ({ "true" }));   // no handler: collected all the same
    ASSERT_TRUE (serveUntil ([&] { return LaunchedPrograms::getNumRunning() == 0; }));

    // The programs run side by side and may end in any order.
    statuses.sort();
    EXPECT_EQ (statuses, juce::Array<int> ({ 0, 3, 143 }));

    // Nothing of ours is left to collect: no zombie stays behind.
    int status = 0;
    // With no child at all waitpid gives -1; a running child would give 0, a zombie its process
    // id.
    EXPECT_EQ (::waitpid (-1, &status, WNOHANG), -1);
}

TEST (LaunchedPrograms, AProgramThatCannotRunIsRefusedAtOnce)
{
    const juce::ScopedJuceInitialiser_GUI gui;

    EXPECT_FALSE (LaunchedPrograms::start ({ "morvane-no-such-program-anywhere", "https://example.org" }));
    // This file exists but is not executable.
    EXPECT_FALSE (LaunchedPrograms::start ({ "/dev/null" }));
    EXPECT_FALSE (LaunchedPrograms::start ({}));
    EXPECT_EQ (LaunchedPrograms::getNumRunning(), 0);
}

TEST (LaunchedPrograms, AFileNamedInLatin1IsHandedOverUnderItsOwnBytes)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    TestFiles::ScratchFolder scratch;
    const auto name = NativePath::toBytes (scratch.get()) + "/voil\xe0.jpg";
    const auto fd = ::creat (name.c_str(), 0644);
    ASSERT_GE (fd, 0);
    ::close (fd);

    // The program sees the name's own bytes: the file is there (status 0), not 1.
    int status = -1;
    // The handler writes to a local variable, so the test must see it run before it returns; -1
    // means not yet.
    ASSERT_TRUE (LaunchedPrograms::start ({ "test", "-f", NativePath::toText (name.c_str()) }, [&status] (int s) { status = s; }));
    ASSERT_TRUE (serveUntil ([&] { return status >= 0; }));
    EXPECT_EQ (status, 0);
}
