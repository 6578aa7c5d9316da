#include "app/NestedDispatchRoom.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include "support/EventLoopInternal.h"

#include <cstdint>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
std::uint64_t takeCount (int fd)
{
    std::uint64_t count = 0;
    return ::read (fd, &count, sizeof (count)) == (ssize_t) sizeof (count) ? count : 0;
}

void forget (int fd)
{
    juce::LinuxEventLoop::unregisterFdCallback (fd);
    ::close (fd);
}
}

// A key that opens a dialog runs a modal loop inside the display's callback, and a question
// asked from the dialog runs another: the inner loop must not pull the outer loop's list of
// callbacks from under it, however many descriptors turn ready at once in there (under the
// address sanitizer the outer loop otherwise reads freed memory once the inner one returns).
TEST (NestedDispatchRoom, ALoopRunInsideADescriptorsCallbackLeavesTheOuterLoopsListWhole)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto watchedBefore = juce::LinuxEventLoopInternal::getRegisteredFds().size();
    ASSERT_TRUE (makeRoomForNestedDispatch());
    EXPECT_GT (juce::LinuxEventLoopInternal::getRegisteredFds().size(), watchedBefore);

    // The room's descriptors are taken and gone after the loop's first pass.
    ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return juce::LinuxEventLoopInternal::getRegisteredFds().size() == watchedBefore; }));

    const int outer = ::eventfd (1, EFD_CLOEXEC | EFD_NONBLOCK);
    const int afterOuter = ::eventfd (1, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE (outer, 0);
    ASSERT_GT (afterOuter, outer);   // the loop calls the ready ones in the order of their numbers

    constexpr int innerCount = 20;
    int innerCalls = 0, afterOuterCalls = 0;
    bool outerDone = false;
    std::vector<int> inner;

    juce::LinuxEventLoop::registerFdCallback (outer, [&] (int fd)
    {
        // The inner loops let go of the lists holding the callbacks the outer loop is going
        // through: they stay registered until the end, as the display's and the queue's do.
        takeCount (fd);

        // Many descriptors at once, all ready for the inner loop's first pass.
        for (int i = 0; i < innerCount; ++i)
            inner.push_back (::eventfd (1, EFD_CLOEXEC | EFD_NONBLOCK));

        for (const auto innerFd : inner)
            juce::LinuxEventLoop::registerFdCallback (innerFd, [&] (int readyFd)
            {
                innerCalls += takeCount (readyFd) > 0 ? 1 : 0;
            });

        TestMessageLoop::runUntil ([&] { return innerCalls == innerCount; });
        outerDone = true;
    });

    juce::LinuxEventLoop::registerFdCallback (afterOuter, [&] (int fd)
    {
        afterOuterCalls += takeCount (fd) > 0 ? 1 : 0;
    });

    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return outerDone && afterOuterCalls == 1; }));
    EXPECT_EQ (innerCalls, innerCount);

    // The outer loop went on through its list after the inner one returned.
    EXPECT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (afterOuterCalls, 1);
    for (const auto fd : inner)
        forget (fd);

    forget (outer);
    forget (afterOuter);
}
