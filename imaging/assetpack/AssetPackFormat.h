#pragma once

#include <cstddef>
#include <cstdint>

/** What the asset-pack reader, the image database and the pack builder must agree on.

    Pack layout (little-endian): an int64 index offset at byte 0; the entries' bytes anywhere
    after it; at the index offset an int64 payload size, then the payload: a property set in
    binary pairs form whose keys name groups and whose values are plist XML documents with
    "Count", "Name<i>", "Location<i>" and "Size<i>". Only the low 32 bits of the two int64
    header values are used, as signed 32-bit numbers.
*/
namespace AssetPackFormat
{
    /** The 8-bit key mixed into every byte of a pack entry when "binaryFileVersion" > 0, and
        into every stored value of an image database. The builder and the readers share it.
    */
    constexpr std::uint8_t byteKey = 0xA7;

    /** The pack version the builder writes (entries mixed with byteKey). */
    constexpr int currentVersion = 1;

    /** The index key holding the pack version. */
    constexpr const char* versionKey = "binaryFileVersion";

    /** The pack's file name: the application name followed by ".bin". */
    constexpr const char* packFileName = "Morvane.bin";

    /** Size of the header word at byte 0 and of the size word in front of the index payload. */
    constexpr int headerWordSize = 8;

    /** The largest pack file opened; only a regular file is (RegularFile::open). */
    constexpr std::int64_t maxPackFileBytes = std::int64_t (2) << 30;
}

/** Mixes (or unmixes: the operation is its own inverse) every byte of a buffer with
    AssetPackFormat::byteKey, in place.
*/
inline void unscrambleAssetBytes (void* data, std::size_t numBytes) noexcept
{
    auto* bytes = static_cast<std::uint8_t*> (data);

    for (std::size_t i = 0; i < numBytes; ++i)
        bytes[i] = static_cast<std::uint8_t> (bytes[i] ^ AssetPackFormat::byteKey);
}
