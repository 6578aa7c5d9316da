#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

/** Reading files that come from outside the program: pictures, projects, presets, settings.

    A path may name anything: a fifo that nobody writes (an open or read would wait forever), a
    device that never ends (/dev/zero), a folder, a socket, or a link to any of them. These
    functions open the path without blocking (O_NONBLOCK), accept only a regular file, refuse one
    larger than the caller's cap before reading a byte, and then read no more than the size the
    file had when it was opened, so a file that grows meanwhile costs no more either.

    Thread: any thread; the functions keep no state.
*/
namespace RegularFile
{
    /** Why a file could not be opened or read. */
    enum class Status
    {
        ok,
        missing,            ///< nothing there, or a folder on the way is missing
        permissionDenied,   ///< the file or a folder on the way may not be read
        notRegularFile,     ///< a folder, fifo, device or socket
        tooLarge,           ///< larger than the caller's cap
        outOfMemory,        ///< the buffer for its bytes could not be allocated
        readError           ///< any other failure of the system (an I/O error, a link loop ...)
    };

    /** A short phrase for a status, to follow the file's name in a message: "does not exist",
        "cannot be read: permission denied", "is not a regular file", "is too large", "cannot be
        read: out of memory", "cannot be read"; empty for ok.
    */
    juce::String describe (Status status);
}

/** A stream over a regular file opened through RegularFile::open.

    It holds the file open and reads with pread, so every stream over a file is independent of
    others over the same file. Its length is the size the file had when it was opened: bytes the
    file gains later are never read, and a file that shrinks simply ends early.
*/
class RegularFileInputStream : public juce::InputStream
{
public:
    /** Takes over a descriptor of a regular file open for reading (RegularFile::open makes
        them); size is the number of bytes the stream may read.
    */
    RegularFileInputStream (int fd, juce::int64 size) noexcept;

    /** Closes the file. */
    ~RegularFileInputStream() override;

    RegularFileInputStream (const RegularFileInputStream&) = delete;
    RegularFileInputStream& operator= (const RegularFileInputStream&) = delete;

    /** The size of the file when it was opened. */
    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    /** Reads with pread; fewer bytes than asked only at the end or after a failed read. */
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    /** Moves anywhere within 0 .. getTotalLength(); false for a position outside that range. */
    bool setPosition (juce::int64 newPosition) override;

    /** The open file, for a reader that maps it (it stays owned by the stream). */
    int getFileDescriptor() const noexcept { return fd; }

private:
    int fd;
    juce::int64 size, position = 0;
};

namespace RegularFile
{
    /** Opens a regular file for reading without ever blocking on what the path names.

        @param file      the path; a link is followed, and what it leads to must be a regular file
        @param maxBytes  the largest file accepted
        @param status    receives ok, or why the file was refused
        @returns the stream, positioned at the first byte, or nullptr
    */
    std::unique_ptr<RegularFileInputStream> open (const juce::File& file, std::int64_t maxBytes, Status& status);

    /** Reads a whole regular file (see open) into out.
        @returns ok with out holding the file's bytes, or why not (out is then empty)
    */
    Status read (const juce::File& file, std::int64_t maxBytes, juce::MemoryBlock& out);
}
