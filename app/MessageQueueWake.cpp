#include "app/MessageQueueWake.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <cstdint>

#include <sys/timerfd.h>
#include <unistd.h>

void keepReadingMessagesUntilQuit()
{
    static int timer = -1;

    if (timer >= 0)
        return;

    timer = timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);

    if (timer < 0)
        return;

    itimerspec every {};
    every.it_value.tv_nsec = every.it_interval.tv_nsec = 250 * 1000 * 1000;

    if (timerfd_settime (timer, 0, &every, nullptr) != 0)
    {
        close (timer);
        timer = -1;
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (timer, [] (int fd)
    {
        std::uint64_t expirations = 0;
        [[maybe_unused]] const auto bytes = read (fd, &expirations, sizeof (expirations));

        // Each callback reads only what is there: the message queue's reads as many messages as
        // it holds, the display's the events that are pending.
        for (const int other : juce::LinuxEventLoopInternal::getRegisteredFds())
            if (other != fd)
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (other);
    });
}
