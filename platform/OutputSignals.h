#pragma once

#include <signal.h>

/** How a command-line program that writes one file (the "-r" batch job, the render tool) meets
    the signals that end it and the file-size limit: whatever the moment, its output is left
    whole or not at all, never as a temporary.

    Once armed, SIGTERM (a log-out), SIGHUP (a closed terminal) and SIGINT (Ctrl+C) end the
    program thus: the temporaries of the AtomicFileWriters that are open are removed, one line
    "PROGRAM: stopped by SIGTERM; nothing was written" goes to the standard error stream, and the
    signal ends the process with its usual status (128 + its number in a shell). A signal that
    comes once a writer has committed (the output is whole) ends nothing: the program goes on to
    its end and says what it says then (status 0); a program that says nothing when it succeeds
    arms with WhenWhole::say, and the line "PROGRAM: SIGTERM came once the output was whole; it
    was kept" says what happened. A signal that was ignored when the program
    started (nohup) stays ignored.

    A writer makes, renames and removes its temporary inside a Step; a signal that comes meanwhile
    waits for the step to end (the step's own thread takes no ending signal during it, another
    thread's handler waits), so the output is renamed whole before the handler looks, or the
    temporary is removed and the rename never happens. The handler uses only async-signal-safe
    calls: the temporaries are kept as their folder's descriptor and their name's bytes.

    The first write committed after arm() is taken as the output: arm only a program that
    writes one file. The window never arms: it takes these signals as a quit of its own.

    Thread: a handler runs on whichever thread takes the signal; steps run on any thread.
*/
namespace OutputSignals
{
    /** Catches SIGXFSZ so that a write past the file-size limit (ulimit -f) fails with EFBIG,
        which the writers report as "File too large" and clean up after, instead of the signal
        ending the process mid-write. Caught rather than ignored, so that the programs this one
        starts get the usual disposition. Safe to call more than once.
    */
    void catchFileSizeLimit();

    /** What a signal that comes once the output is whole says. */
    enum class WhenWhole
    {
        sayNothing,   ///< the program's own last line says what happened ("wrote PATH")
        say           ///< the program is silent when it succeeds: the handler says it
    };

    /** Arms the handling described above for the rest of the process (and catchFileSizeLimit).
        Call at the start of main, before any writer opens.
        @param programName  the line's prefix ("morvane"); the text is copied
        @param whenWhole    whether a signal that comes once the output is whole is said
    */
    void arm (const char* programName, WhenWhole whenWhole = WhenWhole::sayNothing);

    /** True once arm() has run. */
    bool isArmed() noexcept;

    /** A step that makes, renames or removes a temporary. While it lives the calling thread
        takes no ending signal, and a handler on another thread waits for it to end; a step that
        begins while a handler is deciding waits until the handler lets the program go on (it
        never returns when the handler ends the program). A step inside another step of the
        same thread is part of the outer one. Does nothing unless armed. What a step does takes
        no lock and allocates nothing (system calls on names and descriptors), so a handler that
        waits for it never waits on what the thread it interrupted holds.
    */
    class Step
    {
    public:
        Step() noexcept;
        ~Step();

        Step (const Step&) = delete;
        Step& operator= (const Step&) = delete;

    private:
        bool counted = false;    // armed: counted in the thread's depth of steps
        bool active = false;     // the outermost step of its thread: signals blocked, counted in
        sigset_t savedMask {};   // the thread's signal mask before the step
    };

    /** Notes a temporary just made, named name in the folder open as folderFd (which stays open
        until forgetTemporary); inside a Step.
        @returns the note's number for forgetTemporary; 0 when not armed; -1 when too many
                 temporaries are open at once or the name is too long to keep (the caller then
                 removes the temporary and fails)
    */
    int noteTemporary (int folderFd, const char* name) noexcept;

    /** Forgets a note of noteTemporary (0 and -1 are no note); inside a Step. */
    void forgetTemporary (int note) noexcept;

    /** Notes that the output was renamed whole: an ending signal from now on ends nothing; inside
        the Step that renamed it. */
    void noteOutputWhole() noexcept;
}
