/*
 * Wraps zlib's z_stream in two small objects, one for each direction. Compression pushes caller
 * data slice by slice through a stack buffer into a growing memory output, and finishing closes
 * the stream for good. Decompression is pulled by the caller: each read uses up the waiting input,
 * refills a chunk from the source when that runs out, and inflates straight into the caller's
 * buffer. Each side keeps one flag, ok or live, that stops further work once it is cleared.
 */
#include "imaging/stored/ZlibStreams.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace
{
    /** zlib counts in uInt; feed it in slices that always fit. */
    constexpr std::size_t maxSlice = std::size_t (1) << 30;

    constexpr std::size_t sourceChunk = 32768;
}

//==============================================================================
struct ZlibDeflater::State
{
    z_stream stream {};
};

ZlibDeflater::ZlibDeflater (int level)
    : state (std::make_unique<State>())
{
    // A failed deflateInit2 leaves ok false, so write and finish refuse before touching the
    // stream.
    ok = deflateInit2 (&state->stream, juce::jlimit (0, 9, level), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

ZlibDeflater::~ZlibDeflater()
{
    deflateEnd (&state->stream);
}

// Runs deflate on the input already set in the stream and empties the stack buffer into output
// after each call. Z_BUF_ERROR does not count as a failure, since it only means that a call could
// make no progress.
bool ZlibDeflater::pump (int flushMode)
{
    Bytef buffer[16384];

    for (;;)
    {
        state->stream.next_out = buffer;
        state->stream.avail_out = sizeof (buffer);

        const int result = deflate (&state->stream, flushMode);

        if (result == Z_STREAM_ERROR)
            return ok = false;

        const auto produced = sizeof (buffer) - state->stream.avail_out;

        if (produced > 0 && ! output.write (buffer, produced))
            return ok = false;

        if (flushMode == Z_FINISH)
        {
            if (result == Z_STREAM_END)
                return true;

            continue;
        }

        // A full buffer may hide more pending bytes, so the loop ends only when the input is used
        // up and the last call left room.
        if (state->stream.avail_in == 0 && state->stream.avail_out != 0)
            return true;
    }
}

bool ZlibDeflater::write (const void* data, std::size_t numBytes)
{
    auto* next = static_cast<const Bytef*> (data);

    while (ok && numBytes > 0)
    {
        const auto slice = std::min (numBytes, maxSlice);
        state->stream.next_in = const_cast<Bytef*> (next);
        state->stream.avail_in = static_cast<uInt> (slice);

        if (! pump (Z_NO_FLUSH))
            break;

        next += slice;
        numBytes -= slice;
    }

    return ok;
}

bool ZlibDeflater::finish()
{
    if (! ok)
        return false;

    state->stream.next_in = nullptr;
    state->stream.avail_in = 0;
    const bool finished = pump (Z_FINISH);
    ok = false; // the stream is closed either way
    return finished;
}

//==============================================================================
struct ZlibInflater::State
{
    z_stream stream {};
    bool live = false;
    juce::InputStream* source = nullptr;
    // Compressed bytes that may still be taken from source: negative means no limit, 0 means stop.
    std::int64_t sourceLeft = -1;
    juce::HeapBlock<Bytef> chunk;
};

ZlibInflater::ZlibInflater (const void* compressed, std::size_t numBytes)
    : state (std::make_unique<State>())
{
    state->live = inflateInit2 (&state->stream, 15) == Z_OK;
    state->stream.next_in = const_cast<Bytef*> (static_cast<const Bytef*> (compressed));
    state->stream.avail_in = static_cast<uInt> (std::min (numBytes, std::size_t (UINT_MAX)));
}

ZlibInflater::ZlibInflater (juce::InputStream& source, std::int64_t maxSourceBytes)
    : state (std::make_unique<State>())
{
    state->live = inflateInit2 (&state->stream, 15) == Z_OK;
    state->source = &source;
    state->sourceLeft = maxSourceBytes;
    state->chunk.malloc (sourceChunk);
}

ZlibInflater::~ZlibInflater()
{
    inflateEnd (&state->stream);
}

bool ZlibInflater::refill()
{
    // An inflater over memory has no source, so running out of input ends its reading.
    if (state->source == nullptr || state->sourceLeft == 0)
        return false;

    auto want = sourceChunk;

    if (state->sourceLeft > 0)
        want = static_cast<std::size_t> (std::min<std::int64_t> (state->sourceLeft, (std::int64_t) sourceChunk));

    const int got = state->source->read (state->chunk.get(), static_cast<int> (want));

    if (got <= 0)
        return false;

    // A negative limit must stay as it is. A positive one counts down: 40000 allows a full read of
    // 32768 bytes, then at most 7232.
    if (state->sourceLeft > 0)
        state->sourceLeft -= got;

    state->stream.next_in = state->chunk.get();
    state->stream.avail_in = static_cast<uInt> (got);
    return true;
}

std::size_t ZlibInflater::read (void* dest, std::size_t numBytes)
{
    auto* out = static_cast<Bytef*> (dest);
    std::size_t produced = 0;

    while (state->live && produced < numBytes)
    {
        if (state->stream.avail_in == 0 && ! refill())
        {
            state->live = false;
            break;
        }

        const auto slice = std::min (numBytes - produced, maxSlice);
        state->stream.next_out = out + produced;
        state->stream.avail_out = static_cast<uInt> (slice);

        const int result = inflate (&state->stream, Z_NO_FLUSH);
        produced += slice - state->stream.avail_out;

        // Z_BUF_ERROR with no input left is not fatal: the loop goes round and refill decides
        // whether reading goes on.
        if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR))
            state->live = false;
        else if (result == Z_BUF_ERROR && state->stream.avail_in != 0)
            state->live = false; // no progress possible with input left: give up rather than spin
    }

    return produced;
}
