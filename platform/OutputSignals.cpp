#include "platform/OutputSignals.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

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

    /** Where the program's last line is: once begun, a handler says nothing more. */
    enum LastLine { notBegun, beingWritten, written };
    std::atomic<int> lastLine { notBegun };
    constexpr long maxWaitForTheLastLineNanoseconds = 2'000'000'000;   // a stream that blocks (a full pipe) ends the wait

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

    // For the line that names a temporary that could not be removed, made by the handler.
    constexpr std::size_t maxProgramNameBytes = 64;
    char programName[maxProgramNameBytes] {};
    char temporaryLeftLine[8192] {};

    // How the program's line names its output (setLineForOutput); never touched by a handler.
    std::mutex lineForOutputLock;
    OutputSignals::LineForOutput lineForOutputMaker;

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

    std::size_t makeLine (char (&line)[maxLineBytes], const char* format, const char* program, const char* signalName)
    {
        const int length = std::snprintf (line, maxLineBytes, format, program, signalName);
        return length < 0 ? 0 : juce::jmin ((std::size_t) length, maxLineBytes - 1);
    }

    /** Appends bytes to a line being made in a handler; false once it is full. */
    struct HandlerLine
    {
        char* bytes;
        std::size_t room, used = 0;

        bool add (const char* text, std::size_t count) noexcept
        {
            for (std::size_t i = 0; i < count; ++i)
            {
                if (used + 1 >= room)
                    return false;

                bytes[used++] = text[i];
            }

            return true;
        }

        bool add (const char* text) noexcept { return add (text, std::strlen (text)); }

        /** A name's bytes on one line: a control character or a backslash as \xHH. */
        bool addName (const char* name, std::size_t count) noexcept
        {
            constexpr const char* hex = "0123456789abcdef";

            for (std::size_t i = 0; i < count; ++i)
            {
                const auto byte = (unsigned char) name[i];

                if (byte >= 0x20 && byte != 0x7f && byte != '\\' ? ! add (name + i, 1)
                                                                  : ! add ("\\x", 2) || ! add (hex + (byte >> 4), 1) || ! add (hex + (byte & 15), 1))
                    return false;
            }

            return true;
        }
    };

    /** Makes, in a handler, "PROGRAM: stopped by SIGNAL; the temporary PATH could not be
        removed" for the temporary name in the folder open as folderFd.
        @returns the line's length, 0 when it does not fit
    */
    std::size_t makeTemporaryLeftLine (int signalNumber, int folderFd, const char* name) noexcept
    {
        char link[32] = "/proc/self/fd/";
        char digits[16];
        int count = 0;

        for (unsigned value = (unsigned) folderFd; count == 0 || value > 0; value /= 10)
            digits[count++] = (char) ('0' + value % 10);

        std::size_t at = std::strlen (link);

        while (count > 0)
            link[at++] = digits[--count];

        link[at] = 0;
        char folder[4096];
        const auto folderBytes = ::readlink (link, folder, sizeof (folder));
        const char* signalName = "a signal";

        for (int i = 0; i < numEndingSignals; ++i)
            if (endingSignals[i] == signalNumber)
                signalName = endingSignalNames[i];

        HandlerLine line { temporaryLeftLine, sizeof (temporaryLeftLine) };
        const bool made = line.add (programName) && line.add (": stopped by ") && line.add (signalName) && line.add ("; the temporary ")
                           && (folderBytes <= 0 || (line.addName (folder, (std::size_t) folderBytes) && line.add ("/")))
                           && line.addName (name, std::strlen (name)) && line.add (" could not be removed\n");
        return made ? line.used : 0;
    }

    /** Waits, within a limit, for the program's last line, which another thread writes. */
    void waitForTheLastLine() noexcept
    {
        timespec start {}, now {};
        ::clock_gettime (CLOCK_MONOTONIC, &start);

        while (lastLine.load() == beingWritten)
        {
            waitBriefly();
            ::clock_gettime (CLOCK_MONOTONIC, &now);

            if ((now.tv_sec - start.tv_sec) * 1'000'000'000L + (now.tv_nsec - start.tv_nsec) > maxWaitForTheLastLineNanoseconds)
                return;
        }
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

        // The program's last line, once begun, is the last: it is let end (its thread takes no
        // ending signal while it writes it) and nothing more is said.
        const bool lastLineBegun = lastLine.load() != notBegun;

        if (lastLineBegun)
            waitForTheLastLine();

        // Ended at once whatever the program was doing: once the output is whole nothing it
        // still does may hold the process (status 0), and before, nothing half-written stays.
        if (outputWhole.load())
        {
            if (! lastLineBegun)
            {
                if (programLineBytes > 0)
                    writeToStandardError (programLine, programLineBytes);
                else
                    say (signalNumber, wholeLines, wholeLineBytes);
            }

            ::_exit (0);
        }

        std::size_t leftLineBytes = 0;

        for (auto& temporary : temporaries)
            if (temporary.taken.load() && ::unlinkat (temporary.folderFd, temporary.name, 0) != 0 && errno != ENOENT
                && leftLineBytes == 0)
                leftLineBytes = makeTemporaryLeftLine (signalNumber, temporary.folderFd, temporary.name);

        if (! lastLineBegun)
        {
            if (leftLineBytes > 0)
                writeToStandardError (temporaryLeftLine, leftLineBytes);
            else
                say (signalNumber, lines, lineBytes);
        }

        endWith (signalNumber);
    }
}

namespace OutputSignals
{
std::function<void()> lastLineBegunForTests;

void catchFileSizeLimit()
{
    struct sigaction action {};
    action.sa_handler = onFileSizeLimit;
    action.sa_flags = SA_RESTART;
    sigemptyset (&action.sa_mask);
    ::sigaction (SIGXFSZ, &action, nullptr);
}

void arm (const char* name, Writes writes)
{
    catchFileSizeLimit();
    severalFiles.store (writes == Writes::severalFiles);
    std::snprintf (programName, sizeof (programName), "%s", name);

    for (int i = 0; i < numEndingSignals; ++i)
    {
        lineBytes[i] = makeLine (lines[i], writes == Writes::severalFiles ? "%s: stopped by %s; no file was left half-written\n"
                                                                          : "%s: stopped by %s; nothing was written\n",
                                 name, endingSignalNames[i]);
        wholeLineBytes[i] = makeLine (wholeLines[i], "%s: %s came once the output was whole; it was kept\n",
                                      name, endingSignalNames[i]);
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

void noteOutputWhole (const char* line) noexcept
{
    if (! armed.load() || severalFiles.load())
        return;

    // Read by a handler only once no step runs: never half-copied.
    if (const auto length = line != nullptr ? std::strlen (line) : 0; length > 0 && length < maxProgramLineBytes)
    {
        std::memcpy (programLine, line, length);
        programLineBytes = length;
    }

    outputWhole.store (true);
}

void setLineForOutput (LineForOutput lineFor)
{
    const std::lock_guard<std::mutex> hold (lineForOutputLock);
    lineForOutputMaker = std::move (lineFor);
}

std::string lineForOutput (const juce::File& output)
{
    if (! armed.load() || severalFiles.load())
        return {};

    const std::lock_guard<std::mutex> hold (lineForOutputLock);
    return lineForOutputMaker != nullptr ? lineForOutputMaker (output) : std::string();
}

void sayLine (const char* line) noexcept
{
    writeToStandardError (line, std::strlen (line));
}

void sayLastLine (const char* line) noexcept
{
    // This thread takes no ending signal until the line is written; a handler on another thread
    // that decides before the line is begun ends the program with its own line (the step never
    // begins), one that decides after waits for the line.
    const auto ending = endingSignalSet();
    sigset_t saved;
    ::pthread_sigmask (SIG_BLOCK, &ending, &saved);

    {
        const Step step;
        lastLine.store (beingWritten);
    }

    if (lastLineBegunForTests != nullptr)
        lastLineBegunForTests();

    writeToStandardError (line, std::strlen (line));
    lastLine.store (written);
    ::pthread_sigmask (SIG_SETMASK, &saved, nullptr);
}
}
