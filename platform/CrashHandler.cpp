/*
 * On a fatal signal this code writes a crash report and can start a notifier program. install does
 * the preparation: it copies paths and arguments into static buffers, warms up backtrace and
 * registers the alternate stack and the handler. handleCrash then builds the report path and text
 * in fixed buffers through appendText and appendNumber, forks the notifier and raises the signal
 * again under its default action. The static buffers are the only link between the two, so install
 * must fill them before it registers the handler.
 */
#include "platform/CrashHandler.h"

#include "platform/NativePath.h"

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int handledSignals[] { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };
constexpr size_t maxPath = 4096;
constexpr int maxNotifierArgs = 16;

// Everything the handler needs is prepared here at install time: no allocation in the handler.
alignas (16) char alternateStack[128 * 1024];
char reportFolder[maxPath];
char notifierStorage[maxNotifierArgs][maxPath];
// Filled only during a crash, but notifierArgv already points here from install, so the handler
// need not touch the argument list.
char reportPathArg[maxPath];
// Two slots beyond the arguments: one for the report path, one for the null pointer that execv
// needs at the end.
char* notifierArgv[maxNotifierArgs + 2];
bool haveNotifier = false;

// Appends at used and returns the new length, so calls can be chained. used must be below capacity
// on entry; text that does not fit is cut, with one byte kept for the terminating 0.
size_t appendText (char* dest, size_t used, size_t capacity, const char* text)
{
    while (*text != 0 && used + 1 < capacity)
        dest[used++] = *text++;

    dest[used] = 0;
    return used;
}

size_t appendNumber (char* dest, size_t used, size_t capacity, unsigned long long value, unsigned base)
{
    char digits[32];
    int count = 0;

    // Digits come out lowest first and are copied back in reverse: 345 in base 10 is stored as 5,
    // 4, 3 and written "345". Testing at the end of the loop makes 0 give "0".
    do
    {
        const auto digit = (unsigned) (value % base);
        digits[count++] = (char) (digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    }
    while (value != 0 && count < (int) sizeof (digits));

    while (count > 0 && used + 1 < capacity)
        dest[used++] = digits[--count];

    dest[used] = 0;
    return used;
}

const char* signalName (int sig)
{
    // Returns literals, so the handler does without strsignal, which is not async-signal-safe.
    switch (sig)
    {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS:  return "SIGBUS";
        case SIGFPE:  return "SIGFPE";
        case SIGILL:  return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default:      return "signal";
    }
}

void writeText (int fd, const char* text)
{
    [[maybe_unused]] const auto n = ::write (fd, text, std::strlen (text));
}

void handleCrash (int sig, siginfo_t* info, void*)
{
    char path[maxPath];
    size_t used = appendText (path, 0, sizeof (path), reportFolder);
    used = appendText (path, used, sizeof (path), "/crash-");
    used = appendNumber (path, used, sizeof (path), (unsigned long long) ::getpid(), 10);
    used = appendText (path, used, sizeof (path), "-");
    appendNumber (path, used, sizeof (path), (unsigned long long) sig, 10);
    appendText (reportPathArg, 0, sizeof (reportPathArg), path);

    const int fd = ::open (path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    if (fd >= 0)
    {
        char line[256];
        size_t n = appendText (line, 0, sizeof (line), "prod CrashTestApp\nver 1.0\nsignal ");
        n = appendNumber (line, n, sizeof (line), (unsigned long long) sig, 10);
        n = appendText (line, n, sizeof (line), " (");
        n = appendText (line, n, sizeof (line), signalName (sig));
        n = appendText (line, n, sizeof (line), ")\naddress 0x");
        n = appendNumber (line, n, sizeof (line), (unsigned long long) (uintptr_t) (info != nullptr ? info->si_addr : nullptr), 16);
        appendText (line, n, sizeof (line), "\nbacktrace:\n");
        writeText (fd, line);

        // Deeper stacks are cut to 64 frames. backtrace_symbols_fd writes straight to the
        // descriptor, where backtrace_symbols would allocate.
        void* frames[64];
        const int count = ::backtrace (frames, 64);
        ::backtrace_symbols_fd (frames, count, fd);
        ::close (fd);
    }

    if (haveNotifier)
    {
        const pid_t child = ::fork();

        if (child == 0)
        {
            ::execv (notifierArgv[0], notifierArgv);
            ::_exit (127);
        }
    }

    // The default action ends the process with this signal once the handler returns (the
    // signal stays blocked until then; a faulting instruction faults again).
    ::signal (sig, SIG_DFL);
    ::raise (sig);
}
}

namespace CrashHandler
{
void install (const Options& options)
{
    NativePath::createFolder (options.reportFolder);

    // The temporary string dies at the end of the statement, so its bytes are copied; a path over
    // 4095 bytes is cut.
    appendText (reportFolder, 0, sizeof (reportFolder), NativePath::toBytes (options.reportFolder).c_str());

    // Cleared before the arguments are rewritten and set again only once the list ends in null.
    // Installing again with an empty command therefore leaves no notifier.
    haveNotifier = false;
    const int argCount = juce::jmin (options.notifierCommand.size(), maxNotifierArgs);

    for (int i = 0; i < argCount; ++i)
    {
        appendText (notifierStorage[i], 0, maxPath, NativePath::toBytes (options.notifierCommand[i]).c_str());
        notifierArgv[i] = notifierStorage[i];
    }

    if (argCount > 0)
    {
        notifierArgv[argCount] = reportPathArg;
        notifierArgv[argCount + 1] = nullptr;
        haveNotifier = true;
    }

    // backtrace loads its unwinder on first use, which allocates: do that now, not in the handler.
    void* warmUp[2];
    ::backtrace (warmUp, 2);

    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof (alternateStack);
    ::sigaltstack (&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = handleCrash;
    // SA_SIGINFO supplies the fault address, SA_ONSTACK lets the handler run after a stack
    // overflow, and SA_RESETHAND restores the default action on entry.
    action.sa_flags = static_cast<int> (SA_SIGINFO | SA_ONSTACK | SA_RESETHAND);
    sigemptyset (&action.sa_mask);

    for (auto sig : handledSignals)
        ::sigaction (sig, &action, nullptr);
}

void uninstall()
{
    // Only the signal actions are reset; the alternate stack and the prepared buffers stay as they
    // are.
    for (auto sig : handledSignals)
        ::signal (sig, SIG_DFL);
}
}
