#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <vector>

/** One exchange file shared with an image editor's plug-in.

    All integers are 32-bit little-endian. A string is an int32 byte count n (the text's
    length plus its terminating zero byte) followed by n bytes; it reads as the UTF-8 text up
    to the first zero byte.

    The file's bytes come from another program and are treated as hostile: every count is
    checked against the bytes that are left in the file and against the caller's cap before
    anything is allocated. A failed read returns false and leaves the file in the failed state
    (every later read fails too).
*/
class HostExchangeFile
{
public:
    /** Opens a file with a C stdio mode ("r+b" to read, "w+b" to write). */
    HostExchangeFile (const juce::File& file, const char* mode);

    /** Takes over an already opened stream (for example one made with fmemopen); closes it. */
    explicit HostExchangeFile (std::FILE* adoptedStream);

    /** Writes into a stream the caller owns and keeps (an AtomicFileWriter's temporary); every
        read fails.
    */
    explicit HostExchangeFile (juce::OutputStream& sink);

    ~HostExchangeFile();

    HostExchangeFile (const HostExchangeFile&) = delete;
    HostExchangeFile& operator= (const HostExchangeFile&) = delete;

    bool isOpen() const noexcept { return stream != nullptr || sink != nullptr; }

    /** True while no read or write has failed. */
    bool isGood() const noexcept { return isOpen() && ! failed; }

    /** Closes the file. @returns false when buffered bytes could not be written */
    bool close();

    /** Reads one int32. @returns false at the end of the file or after a failure */
    bool readInt (std::int32_t& value);

    /** Reads an int32 byte count followed by that many bytes.
        @param maxBytes  the largest count accepted; a negative count, one above maxBytes or
                         one beyond the end of the file fails before anything is allocated
    */
    bool readBytes (std::vector<std::uint8_t>& bytes, std::int64_t maxBytes);

    /** Reads an int32 count and skips that many bytes (checked against the file's end). */
    bool skipCountedBytes (std::int32_t& count);

    /** Reads count bytes whose count the caller has read and checked; a negative count or one
        beyond the end of the file fails before anything is allocated.
    */
    bool readRawBlock (std::vector<std::uint8_t>& bytes, std::int64_t count);

    /** Skips count bytes; a negative count or one beyond the end of the file fails. */
    bool skipBytes (std::int64_t count);

    /** Reads a string (see the class comment) of at most maxBytes bytes, zero byte included. */
    bool readString (juce::String& text, std::int64_t maxBytes);

    bool writeInt (std::int32_t value);

    /** Writes bytes as they are, without a count. */
    bool writeBytes (const void* data, std::size_t size) { return writeRaw (data, size); }

    /** Writes the block's size as int32, then its bytes. Fails for blocks above 2^31 - 1. */
    bool writeBlock (const void* data, std::size_t size);

    /** Writes a string: its UTF-8 length + 1, the bytes and a zero byte. */
    bool writeString (const juce::String& text);

    /** Writes the effect-state plist document text as a string. */
    bool writeEffectState (const juce::String& plistText) { return writeString (plistText); }

    /** Bytes left between the read position and the end of the file. */
    std::int64_t bytesLeft() const;

private:
    bool readRaw (void* dest, std::size_t size);
    bool writeRaw (const void* data, std::size_t size);
    void measure();

    std::FILE* stream = nullptr;
    juce::OutputStream* sink = nullptr;
    std::int64_t length = 0;
    bool failed = false;

    JUCE_LEAK_DETECTOR (HostExchangeFile)
};
