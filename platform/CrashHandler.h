#pragma once

#include <juce_core/juce_core.h>

/** The process's crash handler.

    On a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) the handler runs on its own
    alternate stack and, using only async-signal-safe calls, writes a small text report (client
    information, signal number and name, fault address, backtrace) into the report folder as
    "crash-<pid>-<signal>.txt". When a notifier program is configured it then starts it as a new
    process (the crashed process never shows anything itself) without waiting for it, and ends
    with the default action of the signal, so the exit status is the signal's.
*/
namespace CrashHandler
{
    struct Options
    {
        /** Where reports are written; created by install when missing (a failure is ignored). */
        juce::File reportFolder;

        /** The program and arguments started after a report was written; the report's full
            path is appended as the last argument. Empty: nothing is started (the batch job).
        */
        juce::StringArray notifierCommand;
    };

    /** Installs the handler for the whole process, replacing an earlier installation. Message
        thread, before other threads exist if possible.
    */
    void install (const Options& options);

    /** Restores the default actions of the handled signals. */
    void uninstall();
}
