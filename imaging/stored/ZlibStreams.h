#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>

/** Compresses bytes into one zlib stream (RFC 1950: 2-byte header, deflate, Adler-32 trailer).

    The parameters are fixed by the stored formats that use it: window bits 15, memory level 8,
    default strategy, the level given to the constructor. Output collects in memory.
    Not thread-safe; one object per stream.
*/
class ZlibDeflater
{
public:
    /** @param level  zlib compression level 0..9 */
    explicit ZlibDeflater (int level);
    ~ZlibDeflater();

    ZlibDeflater (const ZlibDeflater&) = delete;
    ZlibDeflater& operator= (const ZlibDeflater&) = delete;

    /** Compresses numBytes more bytes. @returns false once anything has failed */
    bool write (const void* data, std::size_t numBytes);

    /** Ends the zlib stream. @returns false when the stream could not be completed */
    bool finish();

    /** The compressed bytes written so far (complete after finish()). */
    const juce::MemoryOutputStream& getOutput() const noexcept { return output; }

private:
    struct State;
    std::unique_ptr<State> state;
    juce::MemoryOutputStream output { 256 };
    bool ok = false;

    bool pump (int flushMode);
};

/** Inflates one zlib stream read from memory or from an input stream, into caller buffers.

    Reads stop for good at the end of the zlib stream, at the first error in it, or when the
    compressed source runs dry; the output is never larger than what the caller asks for,
    so a hostile stream cannot make it allocate. Not thread-safe.
*/
class ZlibInflater
{
public:
    /** Inflates from a block of memory; the memory must outlive the inflater. */
    ZlibInflater (const void* compressed, std::size_t numBytes);

    /** Inflates from a stream, reading at most maxSourceBytes of it (negative: no limit).
        The stream must outlive the inflater; reading may run past the end of the zlib data.
    */
    explicit ZlibInflater (juce::InputStream& source, std::int64_t maxSourceBytes = -1);

    ~ZlibInflater();

    ZlibInflater (const ZlibInflater&) = delete;
    ZlibInflater& operator= (const ZlibInflater&) = delete;

    /** Fills up to numBytes of dest.
        @returns the number of bytes produced; fewer than asked only when the stream has ended,
                 is corrupt or its source ran dry (every later call then returns 0)
    */
    std::size_t read (void* dest, std::size_t numBytes);

private:
    struct State;
    std::unique_ptr<State> state;

    bool refill();
};
