#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Programs started for the user (a web browser through "xdg-open", a mail program, another
    application the picture is sent to), each from an argument array and never through a shell.

    A started program runs on its own; when it ends, its exit status is collected (so no zombie
    process is left until the program quits) and handed to the caller's handler on the message
    thread. The collecting is a timer on the message thread that asks about the started programs
    only (waitpid of their ids, never of any child), every 200 ms while one runs.

    Message thread only.
*/
namespace LaunchedPrograms
{
    /** Told, on the message thread, how a started program ended: its exit status, or 128 plus the
        signal number when a signal ended it.
    */
    using ExitHandler = std::function<void (int exitStatus)>;

    /** Starts arguments[0] (looked up in PATH when it has no "/") with the arguments, each
        handed over as NativePath::toBytes of its text (a file name keeps its own bytes), and this
        process's environment (the window's, as AppFolders::unsetIgnoredVariables left it).
        @param onExit  called once the program has ended; may be null
        @returns false, and nothing started, when arguments is empty or the program cannot be run
                 (missing, not executable)
    */
    bool start (const juce::StringArray& arguments, ExitHandler onExit = nullptr);

    /** The program start would run for name, as a desktop's menu looks for one: an absolute
        path that is an executable file, or a name without "/" found as an executable file in a
        folder of searchPath (colon-separated; relative folders are passed over).
        @param searchPath  the folders to look in; $PATH when not given
        @returns the program's file, or an empty File when there is none (a relative path with
                 a "/" included)
    */
    juce::File findProgram (const juce::String& name, const juce::String& searchPath);
    juce::File findProgram (const juce::String& name);

    /** The started programs not yet collected. */
    int getNumRunning();

    /** "xdg-open"'s exit status when it found no program for the address (no browser, no mail
        program), and the shell convention for a program that could not be run.
    */
    constexpr int noProgramFound = 3;
    constexpr int couldNotRun = 127;
}
