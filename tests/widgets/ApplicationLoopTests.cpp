#include "widgets/ApplicationLoop.h"
#include "frameworkinternals/base/FrameworkInternals.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
/** A descriptor that is readable at once, with its callback registered in the framework's loop;
    unregistered and closed when it goes. */
class ReadyDescriptor
{
public:
    explicit ReadyDescriptor (std::function<void()> onReady)
        : fd (::eventfd (1, EFD_CLOEXEC | EFD_NONBLOCK)), callback (std::move (onReady))
    {
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int)
        {
            std::uint64_t count = 0;

            if (::read (fd, &count, sizeof (count)) == (ssize_t) sizeof (count))
                callback();
        });
    }

    ~ReadyDescriptor() { forget(); }

    /** Unregisters and closes the descriptor now. */
    void forget()
    {
        if (fd < 0)
            return;

        juce::LinuxEventLoop::unregisterFdCallback (fd);
        ::close (fd);
        fd = -1;
    }

    int fd;

private:
    std::function<void()> callback;
};
}

// The framework's message boxes run its own loop inside a callback of the program's pass: when
// it returns, the pass goes on with the descriptors that were ready with the first, and calls
// none that went away meanwhile (the framework's own pass once called a freed callback there).
TEST (ApplicationLoop, APassGoesOnSafelyAfterAFrameworkLoopInsideOneOfItsCallbacks)
{
    int firstCalls = 0, goneCalls = 0;
    int goneFd = -1;

    ReadyDescriptor first ([&]
    {
        ++firstCalls;
        juce::LinuxEventLoop::unregisterFdCallback (goneFd);
        EXPECT_TRUE (TestMessageLoop::deliverPosted());
    });

    goneFd = ::eventfd (1, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_LT (first.fd, goneFd);
    juce::LinuxEventLoop::registerFdCallback (goneFd, [&] (int) { ++goneCalls; });

    EXPECT_TRUE (ApplicationLoop::dispatchReady (5000));
    EXPECT_EQ (firstCalls, 1);
    EXPECT_EQ (goneCalls, 0);
    ::close (goneFd);

    // Each ready descriptor is called once a pass.
    int laterCalls = 0;
    ReadyDescriptor later ([&] { ++laterCalls; });
    EXPECT_TRUE (ApplicationLoop::dispatchReady (5000));
    EXPECT_EQ (laterCalls, 1);

    // Nothing is ready any more: a pass waits no longer than it is told.
    EXPECT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_FALSE (ApplicationLoop::dispatchReady (0));
}

// A question asked from inside a dialog: each modal loop ends with its own component's result,
// the inner one first, and takes nothing from the outer one.
TEST (ApplicationLoop, NestedModalLoopsEachReturnTheirComponentsResult)
{
    juce::Component dialog, question;
    int questionResult = -1, dialogResult = -1;
    bool dialogModalAfterQuestion = false;

    juce::MessageManager::callAsync ([&]
    {
        juce::MessageManager::callAsync ([&] { question.exitModalState (2); });
        questionResult = ApplicationLoop::runModalLoop (question);
        dialogModalAfterQuestion = dialog.isCurrentlyModal (false);
        dialog.exitModalState (5);
    });

    dialogResult = ApplicationLoop::runModalLoop (dialog);

    EXPECT_EQ (questionResult, 2);
    EXPECT_TRUE (dialogModalAfterQuestion);
    EXPECT_EQ (dialogResult, 5);
    EXPECT_FALSE (dialog.isCurrentlyModal (false));
    EXPECT_FALSE (question.isCurrentlyModal (false));
}

// Ctrl+C, a log-out's SIGTERM and a closed terminal's SIGHUP each end the top-level loop as a
// quit does. Once the loop has ended, the application shuts down (and writes its settings): a
// signal then changes nothing, and the process ends with its own status. Each runs in a process
// of its own, since a quit ends the framework's loop for good.
TEST (ApplicationLoop, EndingSignalsEndTheLoopAndLaterOnesChangeNothing)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        EXPECT_EXIT (
            {
                ::alarm (60);   // a loop that never ends fails here instead of holding the run
                juce::MessageManager::callAsync ([signal] { ::raise (signal); });
                ApplicationLoop::runUntilQuit();

                for (const int later : { SIGINT, SIGTERM, SIGHUP })
                    ::raise (later);

                std::_Exit (7);
            },
            testing::ExitedWithCode (7), "")
            << ::strsignal (signal);
    }
}

// The framework always watches its message queue; should nothing be watched at all, nothing can
// ever turn ready: a modal loop ends instead of asking again at once without end, and a pass
// waits out its time.
TEST (ApplicationLoop, WithNothingToWatchALoopEndsAndAPassWaitsItsTime)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
        {
            ::alarm (60);

            // On a display the framework watches its connection from the first look at the
            // screens on: it is made first, so that it is unwatched as well.
            juce::Desktop::getInstance().getDisplays();

            for (const auto fd : FrameworkInternals::watchedDescriptors())
                juce::LinuxEventLoop::unregisterFdCallback (fd);

            juce::Component dialog;
            const int result = ApplicationLoop::runModalLoop (dialog);

            const auto start = juce::Time::getMillisecondCounterHiRes();
            const bool ready = ApplicationLoop::dispatchReady (200);
            const auto waited = juce::Time::getMillisecondCounterHiRes() - start;

            std::_Exit (result == 0 && ! ready && waited >= 195.0 ? 7 : 1);
        },
        testing::ExitedWithCode (7), "");
}

namespace
{
/** An application that notes the command line it starts with, then quits from its loop; its
    shutdown (where the program writes its settings) gets a second Ctrl+C, a SIGTERM and a
    SIGHUP, and notes that it went on. */
class CommandLineNote : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "Command line note"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void shutdown() override
    {
        for (const int signal : { SIGINT, SIGTERM, SIGHUP })
            ::raise (signal);

        shutDown = true;
    }

    void initialise (const juce::String& line) override
    {
        noted = line;
        juce::MessageManager::callAsync ([] { quit(); });
    }

    static inline juce::String noted;
    static inline bool shutDown = false;
};

/** Runs CommandLineNote the program's way; ends the process with 7 when it started with its
    command line, ran in the program's loop, shut down whole and ended well. */
[[noreturn]] void runCommandLineNote()
{
    ::alarm (60);
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new CommandLineNote(); };
    const char* const argv[] = { "morvane", "first", "two words", nullptr };
    bool started = false, looped = false;

    const int status = FrameworkInternals::runApplication (3, argv,
                                                           [&] { started = juce::MessageManager::getInstanceWithoutCreating() != nullptr; },
                                                           [&] { looped = true; ApplicationLoop::runUntilQuit(); });

    std::_Exit (status == 0 && started && looped && CommandLineNote::shutDown
              && CommandLineNote::noted == "first \"two words\"" ? 7 : 1);
}
}

// The program starts its application as the framework's own main does, but with the program's
// loop: the application reads the command line it was given and runs until it quits. A signal
// that comes while it shuts down does not end the process before the shutdown is through.
TEST (ApplicationLoop, TheApplicationStartsWithItsCommandLineAndRunsInTheProgramsLoop)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (runCommandLineNote(), testing::ExitedWithCode (7), "");
}
