#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

/** Runs a program of the build as a child process, the way a user would from a shell (but with
    an argument array, never through a shell), with its own HOME and XDG folders.
*/
namespace TestProcess
{
    /** How the child ended. */
    struct Result
    {
        int exitCode = -1;       ///< the exit status, or 128 + the signal that ended it
        double secondsAfterWhileRunning = 0;   ///< from Options::whileRunning's return to the child's end
        juce::String standardOutput;
        juce::String standardError;
    };

    /** What a child may be held to besides its folders. */
    struct Options
    {
        /** Resource limits set in the child before it starts (RLIMIT_FSIZE, RLIMIT_AS ...), each
            as the soft and hard limit. */
        std::vector<std::pair<int, std::uint64_t>> limits;

        /** When not negative, the child runs as this user and group id (the test must be root). */
        int userId = -1;

        /** Variables set in the child's environment after its folders (each value handed over as
            NativePath::toBytes of its text, so HOME may name a folder that is not UTF-8). */
        juce::StringPairArray environment;

        /** Variables removed from the child's environment (MORVANE_ASSET_PACK, so that the program
            finds its pack beside itself as a user's does). */
        juce::StringArray removedVariables;

        /** When set, the program is started by this name as a user's shell does ("./morvane"):
            it is argv[0] and the path executed, taken from the working folder. */
        juce::String invokedAs;

        /** When set, called with the child's process id once it is started, before the wait for
            its end: a test sends it a signal at the moment it chooses. */
        std::function<void (int processId)> whileRunning;

        /** When true, the child's standard error is a pipe whose reading end is closed (a caller
            that stopped reading): every write to it fails, or raises SIGPIPE. */
        bool closedStandardError = false;

        /** When not negative, the child's standard error is this descriptor (a FullPipe's
            writing end); the result's standardError is then empty. */
        int standardError = -1;

        /** When above 0, a child still running this many seconds after whileRunning returned is
            ended with SIGKILL (exitCode 128 + 9), so that a test of a hang fails, never hangs. */
        int killAfterSeconds = 0;
    };

    /** Runs executable with arguments and waits for it.

        The child's environment is this process's with HOME set to home and XDG_CONFIG_HOME,
        XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME and XDG_RUNTIME_DIR set to folders under it
        (created here); DISPLAY names no display (TestFiles::unreachableDisplay) and
        WAYLAND_DISPLAY is removed. The child starts in workingFolder.
        Its output streams go to files in home, read back into the result. The program, the
        arguments, the folders and the environment reach the child as NativePath::toBytes of their
        text, so a test names files and folders whose names are not UTF-8 as a user's shell would.
    */
    Result run (const juce::File& executable, const juce::StringArray& arguments,
                const juce::File& home, const juce::File& workingFolder);

    /** run, with the child held to options (started with fork and exec). */
    Result run (const juce::File& executable, const juce::StringArray& arguments,
                const juce::File& home, const juce::File& workingFolder, const Options& options);

    /** Sends the running child processId the signal as soon as a writer's temporary
        (AtomicFileWriter's hidden name) is in folder, watching the folder, not the clock; gives
        up once the child has ended. For Options::whileRunning: the watch begins once the child
        runs, so a temporary made and gone before then (a child that writes at once) is missed.
        @returns true when the signal was sent while the temporary was there
    */
    bool signalWhenATemporaryAppears (int processId, const juce::File& folder, int signalNumber);

    /** As signalWhenATemporaryAppears, but certain of the moment: once a temporary appears the
        child is stopped (SIGSTOP), and act is called only while a temporary is still there, the
        child held still at whatever point of its writing it reached; then the child goes on
        (SIGCONT). A temporary gone by the time the child stood still lets it go on and waits for
        the next. A signal act sends reaches the child as it goes on.
        @returns true when act was called; false once the child ended without it (also when it
                 renamed its temporary before the stop landed: a test that needs the moment
                 runs the child again)
    */
    bool whileATemporaryIsThere (int processId, const juce::File& folder, const std::function<void()>& act);

    /** Watches a file, from its making on, for its being opened by anyone: a test acts once a
        child has begun to read its input, whenever that is, never after a fixed time.
    */
    class OpenWatch
    {
    public:
        explicit OpenWatch (const juce::File& file);
        ~OpenWatch();

        OpenWatch (const OpenWatch&) = delete;
        OpenWatch& operator= (const OpenWatch&) = delete;

        /** Waits until the file has been opened since the watch was made, or the child
            processId has ended (for Options::whileRunning).
            @returns true when the file was opened
        */
        bool waitForOpen (int processId);

    private:
        int watch = -1;
    };

    /** Puts a program of the build into folder as a user's installation has it: the program's
        file (a hard link, or a copy where the file system refuses one; never a symbolic link,
        which the system would follow back to the build folder) with the build's asset pack
        Morvane.bin linked beside it, so that it finds the pack beside itself.
        @returns the program in folder, or an empty File when it could not be placed
    */
    juce::File placeBesidePack (const juce::File& program, const juce::File& folder);
}
