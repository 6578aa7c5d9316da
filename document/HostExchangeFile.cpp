/*
 * Reads and writes 32-bit integers, counted blocks and strings over either a C stream or a JUCE
 * output stream. Typed calls go through readRaw() and writeRaw(), which set the shared `failed`
 * flag; nothing resets it, so one failure ends the exchange. Block reads and skips are limited by
 * bytesLeft(), which depends on the length that measure() takes at opening.
 */
#include "document/HostExchangeFile.h"

#include "platform/NativePath.h"

#include <limits>

HostExchangeFile::HostExchangeFile (const juce::File& file, const char* mode)
    : stream (std::fopen (NativePath::toBytes (file).c_str(), mode))
{
    measure();
}

HostExchangeFile::HostExchangeFile (std::FILE* adoptedStream)
    : stream (adoptedStream)
{
    measure();
}

HostExchangeFile::HostExchangeFile (juce::OutputStream& sinkToUse)
    : sink (&sinkToUse)
{
}

HostExchangeFile::~HostExchangeFile()
{
    close();
}

// Finds the length by seeking to the end and then rewinds, so reading starts at byte 0. A stream
// that cannot seek is marked failed, as no count could be checked against its end.
void HostExchangeFile::measure()
{
    if (stream == nullptr)
        return;

    if (std::fseek (stream, 0, SEEK_END) != 0)
    {
        failed = true;
        return;
    }

    // ftell answers -1 on failure; that becomes length 0, which makes any block with a non-zero
    // count fail.
    length = std::max<long> (0, std::ftell (stream));
    failed = std::fseek (stream, 0, SEEK_SET) != 0;
}

bool HostExchangeFile::close()
{
    if (sink != nullptr)
    {
        // The sink is only forgotten, not flushed or closed, because the caller owns it. A second
        // close() finds neither target and returns false.
        sink = nullptr;
        return ! failed;
    }

    if (stream == nullptr)
        return false;

    const bool closed = std::fclose (stream) == 0;
    // fclose ends the stream even when it reports an error, so the pointer is cleared in both
    // cases and the destructor cannot close it twice.
    stream = nullptr;
    return closed && ! failed;
}

std::int64_t HostExchangeFile::bytesLeft() const
{
    if (! isGood() || stream == nullptr)
        return 0;

    const auto pos = std::ftell (stream);
    return pos < 0 ? 0 : std::max<std::int64_t> (0, length - pos);
}

bool HostExchangeFile::readRaw (void* dest, std::size_t size)
{
    if (! isGood() || stream == nullptr)
    {
        failed = true;
        return false;
    }

    // Size 0 skips fread, since an empty vector's data() may be null.
    if (size > 0 && std::fread (dest, 1, size, stream) != size)
        failed = true;

    return ! failed;
}

bool HostExchangeFile::writeRaw (const void* data, std::size_t size)
{
    if (! isGood())
        return false;

    if (size > 0 && (sink != nullptr ? ! sink->write (data, size) : std::fwrite (data, 1, size, stream) != size))
        failed = true;

    return ! failed;
}

bool HostExchangeFile::readInt (std::int32_t& value)
{
    std::uint8_t b[4];

    if (! readRaw (b, 4))
        return false;

    // Bytes are widened to unsigned before shifting, so the result does not depend on the
    // machine's byte order: 78 56 34 12 reads as 0x12345678, and four FF bytes as -1.
    value = static_cast<std::int32_t> (std::uint32_t (b[0]) | (std::uint32_t (b[1]) << 8)
                                       | (std::uint32_t (b[2]) << 16) | (std::uint32_t (b[3]) << 24));
    return true;
}

bool HostExchangeFile::readBytes (std::vector<std::uint8_t>& bytes, std::int64_t maxBytes)
{
    bytes.clear();
    std::int32_t count = 0;

    if (! readInt (count))
        return false;

    // A negative count passes this test and is refused by readRawBlock().
    if (count > maxBytes)
    {
        failed = true;
        return false;
    }

    return readRawBlock (bytes, count);
}

bool HostExchangeFile::readRawBlock (std::vector<std::uint8_t>& bytes, std::int64_t count)
{
    bytes.clear();

    if (! isGood() || count < 0 || count > bytesLeft())
    {
        failed = true;
        return false;
    }

    bytes.resize (static_cast<std::size_t> (count));
    return readRaw (bytes.data(), bytes.size());
}

bool HostExchangeFile::skipCountedBytes (std::int32_t& count)
{
    return readInt (count) && skipBytes (count);
}

bool HostExchangeFile::skipBytes (std::int64_t count)
{
    // The bound is tested before seeking because fseek may move past the end without an error. It
    // also keeps the cast to long in range.
    if (! isGood() || stream == nullptr || count < 0 || count > bytesLeft() || std::fseek (stream, static_cast<long> (count), SEEK_CUR) != 0)
    {
        failed = true;
        return false;
    }

    return true;
}

bool HostExchangeFile::readString (juce::String& text, std::int64_t maxBytes)
{
    std::vector<std::uint8_t> bytes;
    text = {};

    if (! readBytes (bytes, maxBytes))
        return false;

    std::size_t end = 0;
    // Without a zero byte the whole block is text; an empty block gives an empty string.
    while (end < bytes.size() && bytes[end] != 0)
        ++end;

    // The host's bytes need not be UTF-8: any others are kept, never walked over as text.
    text = NativePath::toText (reinterpret_cast<const char*> (bytes.data()), end);
    return true;
}

bool HostExchangeFile::writeInt (std::int32_t value)
{
    const auto v = static_cast<std::uint32_t> (value);
    const std::uint8_t b[4] = { std::uint8_t (v), std::uint8_t (v >> 8), std::uint8_t (v >> 16), std::uint8_t (v >> 24) };
    return writeRaw (b, 4);
}

bool HostExchangeFile::writeBlock (const void* data, std::size_t size)
{
    if (size > static_cast<std::size_t> (std::numeric_limits<std::int32_t>::max()))
    {
        failed = true;
        return false;
    }

    return writeInt (static_cast<std::int32_t> (size)) && writeRaw (data, size);
}

bool HostExchangeFile::writeString (const juce::String& text)
{
    const auto bytes = NativePath::toBytes (text);   // kept bytes go back as they came
    // "abc" is written as count 4, then 61 62 63 00.
    return writeBlock (bytes.c_str(), bytes.size() + 1); // the terminating zero travels with the text
}
