#include "platform/OutputSignals.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
    constexpr int endingSignals[] = { SIGTERM, SIGHUP, SIGINT };
    constexpr const char* endingSignalNames[] = { "SIGTERM", "SIGHUP", "SIGINT" };
    constexpr int numEndingSignals = 3;

    constexpr int maxTemporaries = 16;
    constexpr std::size_t maxNameBytes = 64;
    constexpr std::size_t maxLineBytes = 320;

    /** A temporary being written, as the handler removes it. Its fields are written inside a
        step and read by a handler only once no step runs. */
    struct Temporary
    {
        std::atomic<bool> taken { false };
        int folderFd = -1;
        char name[maxNameBytes] {};
    };

    Temporary temporaries[maxTemporaries];

    std::atomic<bool> armed { false };
    std::atomic<bool> severalFiles { false };
    std::atomic<bool> outputWhole { false };
    std::atomic<bool> lastLineTaken { false };   // the program says its last line: a handler says nothing more

    // A handler sets deciding, then waits for the running steps to end; a step counts itself in,
    // then backs off while a handler decides. Both in this order, so one of them sees the other.
    std::atomic<bool> deciding { false };
    std::atomic<int> stepsRunning { 0 };
    thread_local int stepDepth = 0;   // a step inside a step of the same thread is part of it

    // The lines, made when armed (or given, inside a step): the handler only writes them.
    char lines[numEndingSignals][maxLineBytes] {};
    std::size_t lineBytes[numEndingSignals] {};
    char wholeLines[numEndingSignals][maxLineBytes] {};
    std::size_t wholeLineBytes[numEndingSignals] {};
    constexpr std::size_t maxProgramLineBytes = 16384;
    char programLine[maxProgramLineBytes] {};
    std::size_t programLineBytes = 0;   // 0: the general line is said once the output is whole

    // The handling before arm(), for disarm().
    struct sigaction before[numEndingSignals] {};
    bool replaced[numEndingSignals] {};
    struct sigaction pipeBefore {};
    bool pipeReplaced = false;

    static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
                   "the handler needs atomics without locks");

    void onFileSizeLimit (int) {}
    void onBrokenPipe (int) {}

    void waitBriefly() noexcept
    {
        const timespec pause { 0, 200 * 1000 };
        ::nanosleep (&pause, nullptr);
    }

    sigset_t endingSignalSet() noexcept
    {
        sigset_t set;
        sigemptyset (&set);

        for (const int s : endingSignals)
            sigaddset (&set, s);

        return set;
    }

    /** Ends the process with the signal's usual status: its default action, or 128 + its number
        should the default action not end it. */
    [[noreturn]] void endWith (int signalNumber) noexcept
    {
        struct sigaction usual {};
        usual.sa_handler = SIG_DFL;
        sigemptyset (&usual.sa_mask);
        ::sigaction (signalNumber, &usual, nullptr);

        // The signal is blocked in its own handler: raised now, it ends the process once unblocked.
        ::raise (signalNumber);
        sigset_t only;
        sigemptyset (&only);
        sigaddset (&only, signalNumber);
        ::pthread_sigmask (SIG_UNBLOCK, &only, nullptr);
        ::_exit (128 + signalNumber);
    }

    /** Writes bytes to the standard error stream, as much as it takes; a stream that takes
        nothing more (a pipe whose reader is gone) drops the rest. */
    void writeToStandardError (const char* bytes, std::size_t count) noexcept
    {
        while (count > 0)
        {
            const auto written = ::write (STDERR_FILENO, bytes, count);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return;

            bytes += written;
            count -= (std::size_t) written;
        }
    }

    void say (int signalNumber, const char (&said)[numEndingSignals][maxLineBytes],
              const std::size_t (&bytes)[numEndingSignals]) noexcept
    {
        for (int i = 0; i < numEndingSignals; ++i)
            if (endingSignals[i] == signalNumber && bytes[i] > 0)
                writeToStandardError (said[i], bytes[i]);
    }

    std::size_t makeLine (char (&line)[maxLineBytes], const char* format, const char* programName, const char* signalName)
    {
        const int length = std::snprintf (line, maxLineBytes, format, programName, signalName);
        return length < 0 ? 0 : juce::jmin ((std::size_t) length, maxLineBytes - 1);
    }

    void onEndingSignal (int signalNumber)
    {
        if (deciding.exchange (true))
        {
            // Another thread's handler decides, and ends the program: one line in all.
            for (;;)
                waitBriefly();
        }

        // The steps under way end first (their threads take no ending signal meanwhile), and no
        // new one begins: what is on disk now stays so.
        while (stepsRunning.load() != 0)
            waitBriefly();

        // Ended at once whatever the program was doing: once the output is whole nothing it
        // still does may hold the process (status 0), and before, nothing half-written stays.
        if (outputWhole.load())
        {
            if (! lastLineTaken.load())
            {
                if (programLineBytes > 0)
                    writeToStandardError (programLine, programLineBytes);
                else
                    say (signalNumber, wholeLines, wholeLineBytes);
            }

            ::_exit (0);
        }

        for (auto& temporary : temporaries)
            if (temporary.taken.load())
                ::unlinkat (temporary.folderFd, temporary.name, 0);

        if (! lastLineTaken.load())
            say (signalNumber, lines, lineBytes);

        endWith (signalNumber);
    }
}

namespace OutputSignals
{
void catchFileSizeLimit()
{
    struct sigaction action {};
    action.sa_handler = onFileSizeLimit;
    action.sa_flags = SA_RESTART;
    sigemptyset (&action.sa_mask);
    ::sigaction (SIGXFSZ, &action, nullptr);
}

void arm (const char* programName, Writes writes)
{
    catchFileSizeLimit();
    severalFiles.store (writes == Writes::severalFiles);

    for (int i = 0; i < numEndingSignals; ++i)
    {
        lineBytes[i] = makeLine (lines[i], writes == Writes::severalFiles ? "%s: stopped by %s; no file was left half-written\n"
                                                                          : "%s: stopped by %s; nothing was written\n",
                                 programName, endingSignalNames[i]);
        wholeLineBytes[i] = makeLine (wholeLines[i], "%s: %s came once the output was whole; it was kept\n",
                                      programName, endingSignalNames[i]);
    }

    // A line to a standard error stream nobody reads fails, and ends nothing.
    struct sigaction pipeAction {};
    pipeAction.sa_handler = onBrokenPipe;
    pipeAction.sa_flags = SA_RESTART;
    sigemptyset (&pipeAction.sa_mask);
    pipeReplaced = ::sigaction (SIGPIPE, &pipeAction, &pipeBefore) == 0;

    armed.store (true);

    for (int i = 0; i < numEndingSignals; ++i)
    {
        // A signal ignored from the start (nohup, a background job's SIGINT) stays ignored.
        replaced[i] = false;

        if (::sigaction (endingSignals[i], nullptr, &before[i]) == 0 && (before[i].sa_flags & SA_SIGINFO) == 0
            && before[i].sa_handler == SIG_IGN)
            continue;

        struct sigaction action {};
        action.sa_handler = onEndingSignal;
        action.sa_flags = SA_RESTART;
        action.sa_mask = endingSignalSet();
        sigaddset (&action.sa_mask, SIGPIPE);
        replaced[i] = ::sigaction (endingSignals[i], &action, nullptr) == 0;
    }
}

void disarm()
{
    for (int i = 0; i < numEndingSignals; ++i)
        if (replaced[i])
            ::sigaction (endingSignals[i], &before[i], nullptr);

    if (pipeReplaced)
        ::sigaction (SIGPIPE, &pipeBefore, nullptr);

    pipeReplaced = false;
    armed.store (false);
}

bool isArmed() noexcept
{
    return armed.load();
}

Step::Step() noexcept
{
    if (! armed.load())
        return;

    counted = true;

    if (stepDepth++ > 0)
        return;

    const auto ending = endingSignalSet();
    ::pthread_sigmask (SIG_BLOCK, &ending, &savedMask);
    active = true;

    for (;;)
    {
        stepsRunning.fetch_add (1);

        if (! deciding.load())
            break;

        stepsRunning.fetch_sub (1);

        while (deciding.load())
            waitBriefly();
    }
}

Step::~Step()
{
    if (counted)
        --stepDepth;

    if (! active)
        return;

    stepsRunning.fetch_sub (1);
    ::pthread_sigmask (SIG_SETMASK, &savedMask, nullptr);
}

int noteTemporary (int folderFd, const char* name) noexcept
{
    if (! armed.load())
        return 0;

    jassert (stepsRunning.load() > 0);
    const auto length = std::strlen (name);

    if (length >= maxNameBytes)
        return -1;

    for (int i = 0; i < maxTemporaries; ++i)
    {
        if (temporaries[i].taken.exchange (true))
            continue;

        temporaries[i].folderFd = folderFd;
        std::memcpy (temporaries[i].name, name, length + 1);
        return i + 1;
    }

    return -1;
}

void forgetTemporary (int note) noexcept
{
    if (note > 0 && note <= maxTemporaries)
        temporaries[note - 1].taken.store (false);
}

void noteOutputWhole() noexcept
{
    if (armed.load() && ! severalFiles.load())
        outputWhole.store (true);
}

void setLineOnceWhole (const char* line) noexcept
{
    const auto length = std::strlen (line);
    const Step step;

    // Read by a handler only once no step runs: never half-copied.
    if (length >= maxProgramLineBytes)
        return;

    std::memcpy (programLine, line, length);
    programLineBytes = length;
}

void sayLastLine (const char* line) noexcept
{
    {
        const Step step;
        lastLineTaken.store (true);
    }

    writeToStandardError (line, std::strlen (line));
}
}
