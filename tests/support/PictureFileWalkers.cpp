/*
 * Splits PNG and JPEG bytes held in memory into chunks or marker segments, copying each payload
 * out. Both walkers check the opening bytes, then step from one length field to the next, and give
 * up everything gathered so far when a length runs past the end.
 */
#include "support/PictureFileWalkers.h"

namespace PictureFileWalkers
{
std::uint32_t bigEndian32 (const std::uint8_t* p) noexcept
{
    return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3];
}

std::uint16_t bigEndian16 (const std::uint8_t* p) noexcept
{
    return (std::uint16_t) ((p[0] << 8) | p[1]);
}

juce::MemoryBlock load (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

std::vector<PngChunk> readPngChunks (const juce::MemoryBlock& file)
{
    static const std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    std::vector<PngChunk> chunks;
    const auto* bytes = static_cast<const std::uint8_t*> (file.getData());

    if (file.getSize() < 8 || std::memcmp (bytes, signature, 8) != 0)
        return chunks;

    std::size_t pos = 8;

    while (pos + 12 <= file.getSize())
    {
        const std::size_t length = bigEndian32 (bytes + pos);

        // The loop condition keeps pos + 12 within the size, so this subtraction cannot wrap. The
        // 12 bytes are length, type and CRC; the CRC is skipped, not checked.
        if (length > file.getSize() - pos - 12)
            return {};

        chunks.push_back ({ std::string ((const char*) bytes + pos + 4, 4),
                            std::vector<std::uint8_t> (bytes + pos + 8, bytes + pos + 8 + length) });
        pos += 12 + length;
    }

    return chunks;
}

std::vector<JpegSegment> readJpegSegments (const juce::MemoryBlock& file)
{
    std::vector<JpegSegment> segments;
    const auto* bytes = static_cast<const std::uint8_t*> (file.getData());
    const std::size_t size = file.getSize();

    if (size < 4 || bytes[0] != 0xff || bytes[1] != 0xd8)
        return segments;

    std::size_t pos = 2;

    while (pos + 4 <= size && bytes[pos] == 0xff)
    {
        const int marker = bytes[pos + 1];
        const std::size_t length = bigEndian16 (bytes + pos + 2);

        // A JPEG length counts its own two bytes: 16 means 14 bytes of payload, and the next
        // marker 18 bytes after this one.
        if (length < 2 || length > size - pos - 2)
            return {};

        segments.push_back ({ marker, std::vector<std::uint8_t> (bytes + pos + 4, bytes + pos + 2 + length) });

        // Entropy-coded data without a length follows the scan header.
        if (marker == 0xda)
            break;

        pos += 2 + length;
    }

    return segments;
}
}
