#include "platform/OutputSignals.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

/** The tests' seams (declared in the tests' own header, not in the program's interface). */
namespace OutputSignalsSeams
{
    /** Called by sayLastLine on its thread once the line is begun, before a byte is written. */
    void (*lastLineBegun)() = nullptr;

    /** Called by a handler, in the handler, when it begins to wait for a line another thread writes. */
    void (*handlerWaitsForALine)() = nullptr;
}

namespace
{
    constexpr int endingSignals[] = { SIGTERM, SIGHUP, SIGINT };
    constexpr const char* endingSignalNames[] = { "SIGTERM", "SIGHUP", "SIGINT" };
    constexpr int numEndingSignals = 3;

    constexpr int maxTemporaries = 16;
    constexpr std::size_t maxNameBytes = 64;
    constexpr std::size_t maxLineBytes = 320;

    /** From a signal's arrival to the end of the process, whatever the stream does. */
    constexpr long maxEndingNanoseconds = 2'000'000'000;

    /** A temporary being written, as the handler removes it. Its fields are written inside a
        step and read by a handler only once no step runs. */
    struct Temporary
    {
        std::atomic<bool> taken { false };
        int folderFd = -1;   // the note's own descriptor of the folder
        char name[maxNameBytes] {};
    };

    Temporary temporaries[maxTemporaries];

    std::atomic<bool> armed { false };
    std::atomic<bool> severalFiles { false };
    std::atomic<bool> outputWhole { false };

    /** The line being said (sayLine, sayLastLine): its thread (0 when none), its bytes and how
        many of them the stream has taken. A handler on that thread says the rest; a handler on
        another thread waits for it. Once the last line is begun, a handler says nothing of its own.
    */
    std::atomic<pid_t> lineThread { 0 };
    std::atomic<const char*> lineText { nullptr };
    std::atomic<std::size_t> lineSize { 0 };
    std::atomic<std::size_t> lineDone { 0 };
    std::atomic<bool> lastLineBegun { false };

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

    // The folder the program's line names, as it was when the line was settled: a handler says
    // the line only while the folder is still there (else the general line, never a wrong path).
    constexpr std::size_t maxPathBytes = 4096;
    int lineFolderFd = -1;
    char lineFolderPath[maxPathBytes] {};
    std::size_t lineFolderPathBytes = 0;

    // For the line that names a temporary that could not be removed, made by the handler.
    constexpr std::size_t maxProgramNameBytes = 64;
    char programName[maxProgramNameBytes] {};
    char temporaryLeftLine[8192] {};

    // The handling before arm(), for disarm().
    struct sigaction before[numEndingSignals] {};
    bool replaced[numEndingSignals] {};
    struct sigaction pipeBefore {};
    bool pipeReplaced = false;

    static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free
                    && std::atomic<pid_t>::is_always_lock_free && std::atomic<std::size_t>::is_always_lock_free
                    && std::atomic<const char*>::is_always_lock_free,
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

    /** A moment on the monotonic clock, in nanoseconds. */
    long long now() noexcept
    {
        timespec t {};
        ::clock_gettime (CLOCK_MONOTONIC, &t);
        return (long long) t.tv_sec * 1'000'000'000LL + t.tv_nsec;
    }

    constexpr long long noDeadline = -1;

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

    /** The standard error stream as a descriptor whose writes never wait: the stream opened
        again with O_NONBLOCK (that opening's own flag, never the one the descriptor shares
        with other processes) where writes may wait (a pipe, a terminal), descriptor 2 itself
        for a file or a socket (sent without waiting). Async-signal-safe.
    */
    struct ErrorStream
    {
        int fd = -1;            // -1: the stream takes nothing (a pipe whose reader is gone)
        bool socket = false;
        bool mayWait = false;   // descriptor 2 of a pipe or terminal (no /proc): polled before each write
        bool reopened = false;

        ErrorStream() noexcept
        {
            struct stat info {};

            if (::fstat (STDERR_FILENO, &info) != 0)
                return;

            if (S_ISREG (info.st_mode) || S_ISBLK (info.st_mode) || S_ISSOCK (info.st_mode))
            {
                fd = STDERR_FILENO;
                socket = S_ISSOCK (info.st_mode);
                return;
            }

            fd = ::open ("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            reopened = fd >= 0;

            // A pipe without a reader cannot be opened (ENXIO), nor written.
            if (fd < 0 && errno != ENXIO)
            {
                fd = STDERR_FILENO;
                mayWait = true;
            }
        }

        ~ErrorStream()
        {
            if (reopened)
                ::close (fd);
        }

        ErrorStream (const ErrorStream&) = delete;
        ErrorStream& operator= (const ErrorStream&) = delete;

        /** Waits until the stream may take bytes or the deadline passes; false at the deadline
            or when the stream is gone. */
        bool waitForRoom (long long deadline) const noexcept
        {
            for (;;)
            {
                const auto left = deadline == noDeadline ? -1LL : deadline - now();

                if (deadline != noDeadline && left <= 0)
                    return false;

                pollfd watched { fd, POLLOUT, 0 };
                const int ready = ::poll (&watched, 1, left < 0 ? -1 : (int) ((left + 999'999) / 1'000'000));

                if (ready > 0)
                    return (watched.revents & (POLLERR | POLLNVAL)) == 0;

                if (ready < 0 && errno != EINTR)
                    return false;
            }
        }

        /** Writes bytes as far as the stream takes them before the deadline (noDeadline: as long
            as it takes them), adding to done what goes. With blockEnding, the ending signals are
            blocked around each write (which never waits), so that done is exact for a handler
            on this thread; never while it waits for the stream.
        */
        void write (const char* bytes, std::size_t count, long long deadline, std::atomic<std::size_t>& done,
                    bool blockEnding) const noexcept
        {
            const auto ending = endingSignalSet();

            while (fd >= 0 && count > 0)
            {
                if (mayWait && ! waitForRoom (deadline))
                    return;

                sigset_t saved;

                if (blockEnding)
                    ::pthread_sigmask (SIG_BLOCK, &ending, &saved);

                const auto chunk = mayWait ? juce::jmin (count, (std::size_t) PIPE_BUF) : count;
                const auto written = socket ? ::send (fd, bytes, chunk, MSG_DONTWAIT | MSG_NOSIGNAL) : ::write (fd, bytes, chunk);
                const int error = errno;

                if (written > 0)
                {
                    bytes += written;
                    count -= (std::size_t) written;
                    done.fetch_add ((std::size_t) written);
                }

                if (blockEnding)
                    ::pthread_sigmask (SIG_SETMASK, &saved, nullptr);

                if (written > 0 || (written < 0 && error == EINTR))
                    continue;

                if (written < 0 && (error == EAGAIN || error == EWOULDBLOCK) && waitForRoom (deadline))
                    continue;

                return;
            }
        }

        void write (const char* bytes, std::size_t count, long long deadline) const noexcept
        {
            std::atomic<std::size_t> done { 0 };
            write (bytes, count, deadline, done, false);
        }
    };

    void say (int signalNumber, const char (&said)[numEndingSignals][maxLineBytes],
              const std::size_t (&bytes)[numEndingSignals], const ErrorStream& stream, long long deadline) noexcept
    {
        for (int i = 0; i < numEndingSignals; ++i)
            if (endingSignals[i] == signalNumber && bytes[i] > 0)
                stream.write (said[i], bytes[i], deadline);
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
                bool added = false;

                if (byte >= 0x20 && byte != 0x7f && byte != '\\')
                    added = add (name + i, 1);
                else
                    added = add ("\\x", 2) && add (hex + (byte >> 4), 1) && add (hex + (byte & 15), 1);

                if (! added)
                    return false;
            }

            return true;
        }
    };

    /** Reads, without allocating (in a handler or a step), the path the folder open as folderFd
        has now. @returns its length in path, 0 when the system cannot say */
    std::size_t readFolderPath (int folderFd, char (&path)[maxPathBytes]) noexcept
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
        const auto length = folderFd >= 0 ? ::readlink (link, path, maxPathBytes) : -1;
        return length > 0 && (std::size_t) length < maxPathBytes ? (std::size_t) length : 0;
    }

    /** True while the folder the program's line names is where it was when the line was
        settled (or the line names no folder of its own). */
    bool lineFolderIsWhereItWas() noexcept
    {
        if (lineFolderFd < 0)
            return true;

        char now[maxPathBytes];
        const auto bytes = readFolderPath (lineFolderFd, now);
        return bytes > 0 && bytes == lineFolderPathBytes && std::memcmp (now, lineFolderPath, bytes) == 0;
    }

    /** Makes, in a handler, "PROGRAM: stopped by SIGNAL; the temporary PATH could not be
        removed" for the temporary name in the folder open as folderFd.
        @returns the line's length, 0 when it does not fit
    */
    std::size_t makeTemporaryLeftLine (int signalNumber, int folderFd, const char* name) noexcept
    {
        char folder[maxPathBytes];
        const auto folderBytes = readFolderPath (folderFd, folder);
        const char* signalName = "a signal";

        for (int i = 0; i < numEndingSignals; ++i)
            if (endingSignals[i] == signalNumber)
                signalName = endingSignalNames[i];

        HandlerLine line { temporaryLeftLine, sizeof (temporaryLeftLine) };
        const bool made = line.add (programName) && line.add (": stopped by ") && line.add (signalName) && line.add ("; the temporary ")
                           && (folderBytes == 0 || (line.addName (folder, folderBytes) && line.add ("/")))
                           && line.addName (name, std::strlen (name)) && line.add (" could not be removed\n");
        return made ? line.used : 0;
    }

    /** Empties, in a handler, the temporary name in the folder open as folderFd, which could not
        be removed: its bytes at least go. */
    void emptyTemporary (int folderFd, const char* name) noexcept
    {
        const int fd = ::openat (folderFd, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

        if (fd < 0)
            return;

        struct stat info {};

        if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
        {
            [[maybe_unused]] const int emptied = ::ftruncate (fd, 0);
        }

        ::close (fd);
    }

    /** Waits, until the deadline, for the line another thread says. */
    void waitForTheLine (long long deadline) noexcept
    {
        if (OutputSignalsSeams::handlerWaitsForALine != nullptr)
            OutputSignalsSeams::handlerWaitsForALine();

        while (lineThread.load() != 0 && now() < deadline)
            waitBriefly();
    }

    void onEndingSignal (int signalNumber)
    {
        const auto deadline = now() + maxEndingNanoseconds;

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

        // A line being said goes first, as far as the stream takes it by the deadline: said on
        // this thread, the handler writes its rest; said on another thread, it waits for it.
        // Once the program's last line is begun, nothing more is said.
        const ErrorStream stream;
        const bool lastBegun = lastLineBegun.load();

        if (const auto sayer = lineThread.load(); sayer == ::gettid())
        {
            const auto done = lineDone.load();
            stream.write (lineText.load() + done, lineSize.load() - done, deadline);
        }
        else if (sayer != 0)
        {
            waitForTheLine (deadline);
        }

        // Ended at once whatever the program was doing: once the output is whole nothing it
        // still does may hold the process (status 0), and before, nothing half-written stays.
        if (outputWhole.load())
        {
            if (! lastBegun)
            {
                if (programLineBytes > 0 && lineFolderIsWhereItWas())
                    stream.write (programLine, programLineBytes, deadline);
                else
                    say (signalNumber, wholeLines, wholeLineBytes, stream, deadline);
            }

            ::_exit (0);
        }

        std::size_t leftLineBytes = 0;

        for (auto& temporary : temporaries)
        {
            if (! temporary.taken.load() || ::unlinkat (temporary.folderFd, temporary.name, 0) == 0 || errno == ENOENT)
                continue;

            emptyTemporary (temporary.folderFd, temporary.name);

            if (leftLineBytes == 0)
                leftLineBytes = makeTemporaryLeftLine (signalNumber, temporary.folderFd, temporary.name);
        }

        if (! lastBegun)
        {
            if (leftLineBytes > 0)
                stream.write (temporaryLeftLine, leftLineBytes, deadline);
            else
                say (signalNumber, lines, lineBytes, stream, deadline);
        }

        endWith (signalNumber);
    }

    /** Says a line on this thread (see sayLine). */
    void sayOnThisThread (const char* line, bool last) noexcept
    {
        const auto size = std::strlen (line);

        if (! armed.load())
        {
            const ErrorStream stream;
            stream.write (line, size, noDeadline);
            return;
        }

        {
            // Begun in a step: a handler that decided first ends the program with its own line
            // (the step never begins); one that decides later finds this line under way.
            const OutputSignals::Step step;
            lineText.store (line);
            lineSize.store (size);
            lineDone.store (0);
            lineThread.store (::gettid());

            if (last)
                lastLineBegun.store (true);
        }

        if (last && OutputSignalsSeams::lastLineBegun != nullptr)
            OutputSignalsSeams::lastLineBegun();

        const ErrorStream stream;
        stream.write (line, size, noDeadline, lineDone, true);

        // Said: a handler no longer waits for it.
        const auto ending = endingSignalSet();
        sigset_t saved;
        ::pthread_sigmask (SIG_BLOCK, &ending, &saved);
        lineThread.store (0);
        ::pthread_sigmask (SIG_SETMASK, &saved, nullptr);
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

        // A descriptor of its own: a temporary left behind stays noted once its writer is gone.
        temporaries[i].folderFd = ::fcntl (folderFd, F_DUPFD_CLOEXEC, 0);

        if (temporaries[i].folderFd < 0)
        {
            temporaries[i].taken.store (false);
            return -1;
        }

        std::memcpy (temporaries[i].name, name, length + 1);
        return i + 1;
    }

    return -1;
}

void forgetTemporary (int note) noexcept
{
    if (note <= 0 || note > maxTemporaries)
        return;

    auto& temporary = temporaries[note - 1];
    ::close (temporary.folderFd);
    temporary.folderFd = -1;
    temporary.taken.store (false);
}

void noteOutputWhole (const char* line, int folderFd) noexcept
{
    if (! armed.load() || severalFiles.load())
        return;

    // Read by a handler only once no step runs: never half-copied.
    const auto length = line != nullptr ? std::strlen (line) : 0;
    programLineBytes = length < maxProgramLineBytes ? length : 0;
    if (programLineBytes > 0)
        std::memcpy (programLine, line, programLineBytes);

    if (lineFolderFd >= 0)
        ::close (lineFolderFd);

    lineFolderFd = programLineBytes > 0 && folderFd >= 0 ? ::fcntl (folderFd, F_DUPFD_CLOEXEC, 0) : -1;
    lineFolderPathBytes = readFolderPath (lineFolderFd, lineFolderPath);

    outputWhole.store (true);
}

void sayLine (const char* line) noexcept
{
    sayOnThisThread (line, false);
}

void sayLastLine (const char* line) noexcept
{
    sayOnThisThread (line, true);
}
}
