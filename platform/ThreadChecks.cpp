/*
 * Keeps the process's one handler in an atomic pointer, which report loads afresh, so it may find
 * null even after isActive returned true.
 */
#include "platform/ThreadChecks.h"

#include <juce_events/juce_events.h>

#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    std::atomic<ThreadChecks::Handler> installedHandler { nullptr };
}

namespace ThreadChecks
{
Handler setHandler (Handler handler) noexcept
{
    return installedHandler.exchange (handler);
}

bool isActive() noexcept
{
   #if JUCE_DEBUG
    return true;
   #else
    return installedHandler.load (std::memory_order_relaxed) != nullptr;
   #endif
}

bool isMessageThread() noexcept
{
    // A manager created here would adopt the calling thread as its message thread, and the check
    // would then pass on a wrong thread.
    if (auto* messages = juce::MessageManager::getInstanceWithoutCreating())
        return messages->isThisTheMessageThread();

    // Linux: the main thread's id is the process id.
    return (pid_t) ::syscall (SYS_gettid) == ::getpid();
}

void report (const char* rule, const char* file, int line)
{
    // One load serves both test and call, so a concurrent setHandler (nullptr) cannot null the
    // pointer in between.
    if (auto handler = installedHandler.load())
    {
        handler (rule, file, line);
        return;
    }

    juce::ignoreUnused (rule, file, line);
    jassertfalse;   // a thread rule was broken here (see the caller)
}
}
