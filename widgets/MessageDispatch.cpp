#include "widgets/MessageDispatch.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
/** How many runModalLoop calls are running. */
int modalLoopDepth = 0;

/** Written by Ctrl+C's handler: the descriptor wakes the loop, whichever thread took the signal. */
int interruptDescriptor = -1;

void noteInterrupt (int)
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (interruptDescriptor, &one, sizeof (one));
}

/** Ctrl+C asks the application to quit: the framework's own handler only sets a flag that its
    own loop reads every two seconds. */
void catchInterrupts()
{
    if (interruptDescriptor >= 0)
        return;

    interruptDescriptor = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    if (interruptDescriptor < 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (interruptDescriptor, [] (int fd)
    {
        std::uint64_t count = 0;

        if (::read (fd, &count, sizeof (count)) == (ssize_t) sizeof (count))
            juce::JUCEApplicationBase::quit();
    });

    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGINT, &action, nullptr);
}

void stopCatchingInterrupts()
{
    if (interruptDescriptor < 0)
        return;

    std::signal (SIGINT, SIG_DFL);
    juce::LinuxEventLoop::unregisterFdCallback (interruptDescriptor);
    ::close (interruptDescriptor);
    interruptDescriptor = -1;
}

bool stopRequested()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->hasStopMessageBeenSent();
}
}

namespace MessageDispatch
{
bool dispatchReady (int timeoutMs)
{
    const auto descriptors = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::vector<pollfd> watched;
    watched.reserve (descriptors.size());

    for (const auto fd : descriptors)
        watched.push_back ({ fd, POLLIN, 0 });

    if (watched.empty() || ::poll (watched.data(), (nfds_t) watched.size(), timeoutMs) <= 0)
        return false;

    // Each callback is looked up as it is called: one that went away in the meantime is not.
    for (const auto& entry : watched)
        if (entry.revents != 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (entry.fd);

    return true;
}

void runUntilQuit()
{
    catchInterrupts();

    while (! stopRequested())
        dispatchReady (-1);

    // Whatever was posted before the stop message still arrives, as with the framework's loop.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        messageManager->runDispatchLoop();

    stopCatchingInterrupts();
}

int runModalLoop (juce::Component& component)
{
    JUCE_ASSERT_MESSAGE_THREAD

    juce::Component::SafePointer<juce::Component> focusedBefore (juce::Component::getCurrentlyFocusedComponent());

    if (! component.isCurrentlyModal (false))
        component.enterModalState (true);

    // The callback may come after a quit has ended this loop: it holds its own state.
    struct Outcome
    {
        bool finished = false;
        int result = 0;
    };

    auto outcome = std::make_shared<Outcome>();
    const juce::ScopedValueSetter<int> depth (modalLoopDepth, modalLoopDepth + 1);
    juce::ModalComponentManager::getInstance()->attachCallback (&component, juce::ModalCallbackFunction::create ([outcome] (int result)
    {
        outcome->result = result;
        outcome->finished = true;
    }));

    while (! outcome->finished && ! stopRequested())
        dispatchReady (-1);

    if (focusedBefore != nullptr && focusedBefore->isShowing()
        && ! focusedBefore->isCurrentlyBlockedByAnotherModalComponent())
        focusedBefore->grabKeyboardFocus();

    return outcome->finished ? outcome->result : 0;
}

bool isInsideModalLoop() noexcept
{
    return modalLoopDepth > 0;
}
}
