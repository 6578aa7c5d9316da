#pragma once

#include <juce_core/juce_core.h>

/** A logger that appends each message as a line to a file named by its bytes.

    The framework's own FileLogger opens its file through the framework's file calls, which take
    a name for UTF-8: a log named by an environment variable holding a Latin-1 byte would land
    elsewhere (or overrun the name's text). This one hands the path to the system through
    NativePath::toBytes. As FileLogger does, it makes the file's folder, cuts a file larger
    than maxInitialBytes to its last lines when it starts, and begins with a line saying when
    it started; each message is opened, appended and closed, so a log removed meanwhile comes back.

    Thread: any; each message is one write of its whole line.
*/
class LogFile : public juce::Logger
{
public:
    /** The most a log keeps of earlier runs when a new run starts. */
    static constexpr juce::int64 maxInitialBytes = 128 * 1024;

    /** Starts the log (see the class comment); a file that cannot be written is no error: the
        messages are then lost.
        @param file            an absolute path
        @param welcomeMessage  the first line of this run, before the time it started
    */
    LogFile (const juce::File& file, const juce::String& welcomeMessage);

    /** Appends message and a line break. */
    void logMessage (const juce::String& message) override;

    /** The file written to. */
    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;

    void keepOnlyTheEnd();
};
