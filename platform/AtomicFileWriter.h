#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** Writes a file so that what it replaces survives every failure.

    The bytes go to a new temporary file in the target's own folder, named
    ".<target name>.morvane-XXXXXX.tmp" (hidden, and recognisable when a killed run leaves one
    behind). commit() flushes it, fsyncs it, closes it and renames it over the target, then
    fsyncs the folder, so after a power loss the target holds either the old bytes or the new
    ones, never an empty or half-written file. Until commit() succeeds the target is untouched;
    a writer destroyed without a successful commit() removes its temporary.

    A target that is a folder is refused (never replaced), as is a target whose folder is
    missing or is not a folder. Every failure comes back as a failed juce::Result whose message
    names the file and gives the system's reason ("Permission denied", "No space left on
    device", "Not a directory" ...).

    A new file gets the usual permissions (0666 less the process umask); a replaced file keeps
    the permission bits it had.

    Thread: one writer belongs to one thread; distinct writers, even for the same folder, are
    independent.
*/
class AtomicFileWriter
{
public:
    /** Prepares a write of target; nothing is created until open(). */
    explicit AtomicFileWriter (const juce::File& target);

    /** Removes the temporary file unless commit() succeeded. */
    ~AtomicFileWriter();

    AtomicFileWriter (const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator= (const AtomicFileWriter&) = delete;

    /** Checks the target and creates the temporary file.
        @returns ok, or the reason the file cannot be written (the target is a folder, its folder
                 is missing, the system refused to create the temporary)
    */
    juce::Result open();

    /** The stream into the temporary file (buffered); nullptr before a successful open(). A write
        that the system refuses returns false, and the first such failure is what commit() reports.
    */
    juce::OutputStream* getStream() noexcept;

    /** Flushes, fsyncs and closes the temporary, then renames it over the target.
        @returns ok, or the first failure's reason (the temporary is then removed and the target
                 left as it was)
    */
    juce::Result commit();

    /** The temporary file's path (empty before open()); for tests. */
    juce::File getTemporaryFile() const;

    /** The whole sequence in one call: open, writeContents into the stream, commit.

        @param target         the file to write or replace
        @param writeContents  writes the bytes; returns false when it could not produce them
        @param whatFailed     the reason given when writeContents returns false while the stream
                              itself reported no failure (for example "the picture could not be
                              encoded")
        @returns ok, or a failed result naming the file and the reason
    */
    static juce::Result write (const juce::File& target,
                               const std::function<bool (juce::OutputStream&)>& writeContents,
                               const juce::String& whatFailed = "the data could not be written");

    /** The prefix and suffix of every temporary name: "." + target name + ".morvane-", ".tmp". */
    static constexpr const char* temporaryMarker = ".morvane-";
    static constexpr const char* temporarySuffix = ".tmp";

private:
    class FileDescriptorStream;

    juce::File target;
    juce::File temporary;
    std::unique_ptr<FileDescriptorStream> stream;
    bool committed = false;

    juce::Result failure (const juce::String& reason) const;
    void discardTemporary();
};
