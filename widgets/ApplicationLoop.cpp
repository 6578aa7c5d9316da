#include "widgets/ApplicationLoop.h"

#include "frameworkinternals/base/FrameworkInternals.h"

#include <algorithm>
#include <cerrno>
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

/** The signals that end the program at once, without asking first. */
constexpr int endingSignals[] = { SIGINT, SIGTERM, SIGHUP };

/** Written by the handler, whichever thread took the signal; made once and kept open for the
    life of the process, since a signal may come at any time until its end. */
int signalDescriptor = -1;

void noteSignal (int)
{
    const auto savedErrno = errno;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (signalDescriptor, &one, sizeof (one));
    errno = savedErrno;
}

void quitOnSignal (int fd)
{
    std::uint64_t count = 0;

    if (::read (fd, &count, sizeof (count)) == (ssize_t) sizeof (count))
        juce::JUCEApplicationBase::quit();
}

bool stopRequested()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->hasStopMessageBeenSent();
}

enum class Pass { dispatched, nothingReady, nothingWatched };

Pass runPass (int timeoutMs)
{
    const auto descriptors = FrameworkInternals::watchedDescriptors();

    if (descriptors.empty())
    {
        if (timeoutMs > 0)
            ::poll (nullptr, 0, timeoutMs);

        return Pass::nothingWatched;
    }

    std::vector<pollfd> watched;
    watched.reserve (descriptors.size());

    for (const auto fd : descriptors)
        watched.push_back ({ fd, POLLIN, 0 });

    if (::poll (watched.data(), (nfds_t) watched.size(), timeoutMs) <= 0)
        return Pass::nothingReady;

    // Each callback is looked up as it is called: one that went away in the meantime is not.
    for (const auto& entry : watched)
        if (entry.revents != 0)
            FrameworkInternals::callDescriptorCallback (entry.fd);

    return Pass::dispatched;
}
}

namespace ApplicationLoop
{
bool dispatchReady (int timeoutMs)
{
    return runPass (timeoutMs) == Pass::dispatched;
}

void endOnSignals()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (signalDescriptor < 0)
        signalDescriptor = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    if (signalDescriptor < 0)
        return;

    // Installed every time: the framework puts its own Ctrl+C handler in place whenever it starts.
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset (&action.sa_mask);

    for (const auto signal : endingSignals)
        sigaddset (&action.sa_mask, signal);

    action.sa_flags = SA_RESTART;

    for (const auto signal : endingSignals)
        ::sigaction (signal, &action, nullptr);

    // The framework's loop forgets its callbacks when it stops; one started again needs this again.
    const auto watched = FrameworkInternals::watchedDescriptors();

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && std::find (watched.begin(), watched.end(), signalDescriptor) == watched.end())
        juce::LinuxEventLoop::registerFdCallback (signalDescriptor, quitOnSignal);
}

void runUntilQuit()
{
    endOnSignals();

    while (! stopRequested())
        if (runPass (-1) == Pass::nothingWatched)
            return;

    // Whatever was posted before the stop message still arrives, as with the framework's loop.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        messageManager->runDispatchLoop();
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
        if (runPass (-1) == Pass::nothingWatched)
            break;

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
