#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

#include <signal.h>

/** How a command-line program that writes one file (the "-r" batch job, the render tool) meets
    the signals that end it, the file-size limit and a standard error stream nobody reads:
    whatever the moment, its output is left whole or not at all, never as a temporary.

    Once armed, SIGTERM (a log-out), SIGHUP (a closed terminal) and SIGINT (Ctrl+C) end the
    program at once, thus:
    - before the output is whole: the temporaries of the AtomicFileWriters that are open are
      removed, one line "PROGRAM: stopped by SIGTERM; nothing was written" goes to the standard
      error stream, and the signal ends the process with its usual status (128 + its number in a
      shell); a temporary that cannot be removed (its folder made read-only under it) is named
      instead: "PROGRAM: stopped by SIGTERM; the temporary PATH could not be removed";
    - once a writer has committed (the output is whole): the process ends with status 0 and one
      line, the program's own, settled with the rename (setLineForOutput: the batch job's "wrote
      PATH", naming the file the writer chose), or without one, "PROGRAM: SIGTERM came once the
      output was whole; it was kept";
    - once the program has begun its last line (sayLastLine): the process ends as above, without
      a second line, once that line is written.
    A second signal meanwhile adds nothing: one line in all. A signal that was ignored when the
    program started (nohup) stays ignored. A standard error stream that nobody reads (a closed
    pipe) changes no status: SIGPIPE is caught, and a line that cannot be written is dropped.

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
        inside another step of the same thread is part of the outer one. Does nothing unless armed. What a step does takes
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

    /** Notes that the output was renamed whole: an ending signal from now on ends the program
        with status 0, saying line (ending in a newline; copied) when it is not null, else the
        general line; inside the Step that renamed it. Ignored under Writes::severalFiles. A line
        longer than the room kept for it (16 KB) leaves the general one.
    */
    void noteOutputWhole (const char* line = nullptr) noexcept;

    /** Makes the line that names an output once it is whole ("morvane: wrote PATH\n"). */
    using LineForOutput = std::function<std::string (const juce::File& output)>;

    /** How the program's own line names its output: a writer asks lineForOutput for the line of
        the file it is about to name, then settles it in the step that renames the file
        (noteOutputWhole), so a signal at any moment after the rename names the file written,
        the free name it chose included. Null (the default) leaves the general line.
        Thread: set while no writer commits (before the write and after it).
    */
    void setLineForOutput (LineForOutput lineFor);

    /** The line setLineForOutput's function makes for output; empty when not armed or none is
        set. Allocates: call it outside a Step. */
    std::string lineForOutput (const juce::File& output);

    /** Writes a line (ending in a newline) to the standard error stream that is not the last
        (a warning); a stream that takes it not is no failure. */
    void sayLine (const char* line) noexcept;

    /** Writes the program's last line (ending in a newline) to the standard error stream; a
        stream that takes it not (closed, a pipe nobody reads) is no failure. From now on an
        ending signal says nothing more: it ends the process with status 0 when the output is
        whole, else with the signal's usual status, once the line is written (a signal taken by
        another thread meanwhile waits a moment for it; this thread takes none meanwhile).
    */
    void sayLastLine (const char* line) noexcept;

    /** Test hook: called by sayLastLine on its thread once the line is begun, before a byte of
        it is written (null: nothing). A test raises a signal there. */
    extern std::function<void()> lastLineBegunForTests;
}
