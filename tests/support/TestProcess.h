#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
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
    };

    /** Runs executable with arguments and waits for it.

        The child's environment is this process's with HOME set to home and XDG_CONFIG_HOME,
        XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME and XDG_RUNTIME_DIR set to folders under it
        (created here); DISPLAY and WAYLAND_DISPLAY are removed. The child starts in workingFolder.
        Its output streams go to files in home, read back into the result. The arguments and the
        working folder reach the child as NativePath::toBytes of their text, so a test names files
        whose names are not UTF-8 as a user's shell would.
    */
    Result run (const juce::File& executable, const juce::StringArray& arguments,
                const juce::File& home, const juce::File& workingFolder);

    /** run, with the child held to options (started with fork and exec). */
    Result run (const juce::File& executable, const juce::StringArray& arguments,
                const juce::File& home, const juce::File& workingFolder, const Options& options);
}
