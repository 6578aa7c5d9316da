#include "widgets/MessageDispatch.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include "support/EventLoopInternal.h"

#include <cstdint>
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
TEST (MessageDispatch, APassGoesOnSafelyAfterAFrameworkLoopInsideOneOfItsCallbacks)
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

    EXPECT_TRUE (MessageDispatch::dispatchReady (5000));
    EXPECT_EQ (firstCalls, 1);
    EXPECT_EQ (goneCalls, 0);
    ::close (goneFd);

    // Each ready descriptor is called once a pass.
    int laterCalls = 0;
    ReadyDescriptor later ([&] { ++laterCalls; });
    EXPECT_TRUE (MessageDispatch::dispatchReady (5000));
    EXPECT_EQ (laterCalls, 1);

    // Nothing is ready any more: a pass waits no longer than it is told.
    EXPECT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_FALSE (MessageDispatch::dispatchReady (0));
}

// A question asked from inside a dialog: each modal loop ends with its own component's result,
// the inner one first, and takes nothing from the outer one.
TEST (MessageDispatch, NestedModalLoopsEachReturnTheirComponentsResult)
{
    juce::Component dialog, question;
    int questionResult = -1, dialogResult = -1;
    bool dialogModalAfterQuestion = false;

    juce::MessageManager::callAsync ([&]
    {
        juce::MessageManager::callAsync ([&] { question.exitModalState (2); });
        questionResult = MessageDispatch::runModalLoop (question);
        dialogModalAfterQuestion = dialog.isCurrentlyModal (false);
        dialog.exitModalState (5);
    });

    dialogResult = MessageDispatch::runModalLoop (dialog);

    EXPECT_EQ (questionResult, 2);
    EXPECT_TRUE (dialogModalAfterQuestion);
    EXPECT_EQ (dialogResult, 5);
    EXPECT_FALSE (dialog.isCurrentlyModal (false));
    EXPECT_FALSE (question.isCurrentlyModal (false));
}
