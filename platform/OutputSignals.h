#pragma once

#include <juce_core/juce_core.h>

#include <signal.h>

/** How a command-line program that writes one file (the "-r" batch job, the render tool) meets
    the signals that end it, the file-size limit and a standard error stream nobody reads:
    whatever the moment, its output is left whole or not at all, never as a temporary.

    Once armed, SIGTERM (a log-out), SIGHUP (a closed terminal) and SIGINT (Ctrl+C) end the
    program within about 2 s of their arrival, whatever its threads are doing and whatever its
    standard error stream is (a full pipe, a paused terminal), thus:
    - before the output is whole: the temporaries of the AtomicFileWriters that are open are
      removed, one line "PROGRAM: stopped by SIGTERM; nothing was written" goes to the standard
      error stream, and the signal ends the process with its usual status (128 + its number in a
      shell); a temporary that cannot be removed (its folder made read-only under it) is emptied
      and named instead: "PROGRAM: stopped by SIGTERM; the temporary PATH could not be removed";
    - once a writer has committed (the output is whole): the process ends with status 0 and one
      line, the program's own, settled with the rename (the line a writer's commit is given: the
      batch job's "wrote PATH", naming the file where it is), or without one, "PROGRAM: SIGTERM
      came once the output was whole; it was kept";
    - once the program has begun its last line (sayLastLine): the process ends as above, without
      a second line, once that line is written or the 2 s are up.
    A second signal meanwhile adds nothing: one line in all. A signal that was ignored when the
    program started (nohup) stays ignored. Every line goes as far as the stream takes it: a stream
    that takes nothing more (a closed pipe, a full pipe at the end of the 2 s) drops the rest, and
    changes no status (SIGPIPE is caught). No ending signal is blocked while a write may wait for
    the stream.

    A writer makes, renames and removes its temporary inside a Step; a signal that comes meanwhile
    waits for the step to end (the step's own thread takes no ending signal during it, another
    thread's handler waits), so the output is renamed whole, with its line, before the handler
    looks, or the temporary is removed and the rename never happens. The handler uses only
    async-signal-safe calls: the temporaries are kept as their folder's descriptor and their
    name's bytes.

    The first write committed after arm() is taken as the output: arm a program that writes
    several files (the render tool's --write-styles) with Writes::severalFiles, whose commits are
    never taken as the whole output. The window does not stay armed: it takes these signals as a
    quit of its own (disarm).

    Thread: a handler runs on whichever thread takes the signal; steps run on any thread; one
    thread at a time says a line.
*/
namespace OutputSignals
{
    /** Catches SIGXFSZ so that a write past the file-size limit (ulimit -f) fails with EFBIG,
        which the writers report as "File too large" and clean up after, instead of the signal
        ending the process mid-write. Caught rather than ignored, so that the programs this one
        starts get the usual disposition. Safe to call more than once.
    */
    void catchFileSizeLimit();

    /** What the armed program writes. */
    enum class Writes
    {
        oneFile,        ///< its output: once the first commit is done, a signal ends the program with status 0
        severalFiles    ///< one file after another: a signal always ends with its usual status,
                        ///< having removed the temporary being written; the files done stay whole
    };

    /** Arms the handling described above for the rest of the process (and catchFileSizeLimit),
        and catches SIGPIPE. Call first thing in main, before any writer opens.
        @param programName  the lines' prefix ("morvane"); the text is copied
        @param writes       whether the program writes one file or several
    */
    void arm (const char* programName, Writes writes = Writes::oneFile);

    /** Gives the ending signals and SIGPIPE back the handling they had before arm() (a program
        that turns out not to write a file: the window). */
    void disarm();

    /** True from arm() until disarm(). */
    bool isArmed() noexcept;

    /** A step that makes, renames or removes a temporary. While it lives the calling thread
        takes no ending signal, and a handler on another thread waits for it to end; a step that
        begins while a handler is deciding never returns: the handler ends the program. A step
        inside another step of the same thread is part of the outer one. Does nothing unless
        armed. What a step does takes no lock and allocates nothing (system calls on names and descriptors), so a handler that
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

    /** Notes a temporary just made, named name in the folder open as folderFd (the note keeps a
        descriptor of its own for the folder); inside a Step. A temporary that could not be
        removed stays noted, so that a signal later empties and names it.
        @returns the note's number for forgetTemporary; 0 when not armed; -1 when too many
                 temporaries are open at once or the name is too long to keep (the caller then
                 removes the temporary and fails)
    */
    int noteTemporary (int folderFd, const char* name) noexcept;

    /** Forgets a note of noteTemporary (0 and -1 are no note), once its temporary is gone or
        renamed; inside a Step. */
    void forgetTemporary (int note) noexcept;

    /** Notes that the output was renamed whole: an ending signal from now on ends the program
        with status 0, saying line (ending in a newline; copied) when it is not null, else the
        general line; inside the Step that renamed it, or, when its folder has been moved since,
        a later step that names the file where it now is. Ignored under Writes::severalFiles. A
        line longer than the room kept for it (16 KB) leaves the general one.
        @param folderFd  the folder the line names (-1: none of its own, a link's path): should
                         it be moved before a signal comes, the signal says the general line
                         rather than a path where the file no longer is
    */
    void noteOutputWhole (const char* line = nullptr, int folderFd = -1) noexcept;

    /** Writes a line (ending in a newline) to the standard error stream that is not the last
        (a warning). The line goes as far as the stream takes it; a stream that takes no more
        (closed, or a pipe nobody reads when a signal comes) is no failure: the rest is dropped.
        While it waits for the stream, an ending signal ends the program as usual, after the
        rest of the line where the stream takes it within the 2 s.
    */
    void sayLine (const char* line) noexcept;

    /** Writes the program's last line (ending in a newline) to the standard error stream, as
        sayLine does. From the moment it begins, an ending signal says nothing more: it ends the
        process with status 0 when the output is whole, else with the signal's usual status, once
        the line is written or the 2 s since the signal are up.
    */
    void sayLastLine (const char* line) noexcept;
}
