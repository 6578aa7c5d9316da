#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** Checks of the program's thread rules, made where a rule is stated: the workspace's entry
    points, the canvas's setters and the edits of a layer stack.

    A check reports a broken rule to the installed handler; the test programs install one that
    fails the running test, so the checks hold in every test build (Release included). Without a
    handler a check does nothing beyond one load of a pointer, except in a debug build, where it
    stops at a jassert. Nothing here waits or locks.
*/
namespace ThreadChecks
{
    /** What a broken rule calls, on the thread that broke it.
        @param rule  the rule in a few words ("the message thread")
    */
    using Handler = void (*) (const char* rule, const char* file, int line);

    /** Installs handler (null: none). Install it before the threads it should watch start.
        @returns the handler installed before
    */
    Handler setHandler (Handler handler) noexcept;

    /** True on the framework's message thread; without a message manager (the batch job's tools,
        the engine's tests) on the process's main thread.
    */
    bool isMessageThread() noexcept;

    /** Tells the handler (or, in a debug build without one, the debugger) that rule was broken. */
    void report (const char* rule, const char* file, int line);

    /** True when a broken rule is reported: a handler is installed, or this is a debug build. */
    bool isActive() noexcept;

    /** The thread that made an object which only that thread may change (a layer stack: the
        message thread for the workspace's, a worker's own thread for the private stack it
        renders thumbnails with).
    */
    class OwnerThread
    {
    public:
        /** Belongs to the calling thread. */
        OwnerThread() noexcept : owner (juce::Thread::getCurrentThreadId()) {}

        /** True on the thread that made it. */
        bool isCurrentThread() const noexcept { return juce::Thread::getCurrentThreadId() == owner; }

    private:
        juce::Thread::ThreadID owner;
    };
}

/** Reports when the calling thread is not the message thread. */
#define MORVANE_ASSERT_MESSAGE_THREAD \
    do { if (ThreadChecks::isActive() && ! ThreadChecks::isMessageThread()) \
             ThreadChecks::report ("the message thread", __FILE__, __LINE__); } while (false)

/** Reports when the calling thread is not the one that made ownerThread (an OwnerThread). */
#define MORVANE_ASSERT_OWNER_THREAD(ownerThread) \
    do { if (ThreadChecks::isActive() && ! (ownerThread).isCurrentThread()) \
             ThreadChecks::report ("the thread that owns it", __FILE__, __LINE__); } while (false)
