#include "platform/ProcessThreads.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
    /** A thread that waits until it is told to end. */
    class Sleeper : public juce::Thread
    {
    public:
        explicit Sleeper (const juce::String& name) : juce::Thread (name) {}
        ~Sleeper() override { signalThreadShouldExit(); notify(); stopThread (-1); }
        void run() override { while (! threadShouldExit()) wait (-1); }
    };
}

TEST (ProcessThreads, FindsThreadsByTheNameTheSystemKeeps)
{
    EXPECT_FALSE (ProcessThreads::anyIsNamed ("no such thread"));
    EXPECT_FALSE (ProcessThreads::waitForOneNamed ("no such thread", 0));

    {
        Sleeper sleeper ("morvane probe");
        ASSERT_TRUE (sleeper.startThread());
        EXPECT_TRUE (ProcessThreads::waitForOneNamed ("morvane probe", 60000));
        EXPECT_FALSE (ProcessThreads::anyIsNamed ("morvane probe 2"));
    }

    // The framework's thread object is done before the system's thread has quite gone.
    for (int i = 0; i < 60000 && ProcessThreads::anyIsNamed ("morvane probe"); ++i)
        juce::Thread::sleep (1);

    EXPECT_FALSE (ProcessThreads::anyIsNamed ("morvane probe")) << "the thread ended";
    EXPECT_TRUE (ProcessThreads::canStartOne());
}
