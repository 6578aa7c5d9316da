#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

/** Walks the structure of picture files, so tests can check what a writer put where. */
namespace PictureFileWalkers
{
    /** One PNG chunk. */
    struct PngChunk
    {
        std::string type;
        std::vector<std::uint8_t> data;
    };

    /** The chunks of PNG bytes in order; empty when the signature or a length is wrong. */
    std::vector<PngChunk> readPngChunks (const juce::MemoryBlock& file);

    /** One JPEG marker segment before the compressed data. */
    struct JpegSegment
    {
        int marker = 0;                     ///< 0xe0 for APP0 ... 0xfe for COM, 0xc0 for SOF0 ...
        std::vector<std::uint8_t> payload;  ///< the bytes after the length field
    };

    /** The marker segments of JPEG bytes up to the start of scan; empty when the file does not
        start with SOI or a length is wrong.
    */
    std::vector<JpegSegment> readJpegSegments (const juce::MemoryBlock& file);

    /** The bytes of a file (empty when it cannot be read). */
    juce::MemoryBlock load (const juce::File& file);

    std::uint32_t bigEndian32 (const std::uint8_t* p) noexcept;
    std::uint16_t bigEndian16 (const std::uint8_t* p) noexcept;
}
