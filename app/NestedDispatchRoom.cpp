#include "app/NestedDispatchRoom.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
/** Far more than the program watches at once (the display, the message queue, the display's
    wake-up and the hand-over socket). */
constexpr int roomForDescriptors = 32;

void takeAndClose (int fd)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const auto bytes = ::read (fd, &count, sizeof (count));

    // The loop holds its own copy of this callback while it runs, so it may go here.
    juce::LinuxEventLoop::unregisterFdCallback (fd);
    ::close (fd);
}
}

bool makeRoomForNestedDispatch()
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return false;

    std::array<int, roomForDescriptors> descriptors {};
    int made = 0;

    for (; made < roomForDescriptors; ++made)
    {
        descriptors[(size_t) made] = ::eventfd (1, EFD_CLOEXEC | EFD_NONBLOCK);

        if (descriptors[(size_t) made] < 0)
            break;
    }

    if (made < roomForDescriptors)
    {
        for (int i = 0; i < made; ++i)
            ::close (descriptors[(size_t) i]);

        return false;
    }

    for (const auto fd : descriptors)
        juce::LinuxEventLoop::registerFdCallback (fd, takeAndClose);

    return true;
}
