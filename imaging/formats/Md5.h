#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/** The MD5 digest (RFC 1321) of bytes in memory.

    Not for security: an extended XMP packet is named by the MD5 digest of its bytes, and a
    packet that is changed must be named again.

    Thread: a pure function.
*/
namespace Md5
{
    using Digest = std::array<std::uint8_t, 16>;

    /** The digest of numBytes bytes at data (data may be null when numBytes is 0). */
    Digest of (const void* data, std::size_t numBytes) noexcept;

    /** The digest as 32 hexadecimal digits in upper case, as an extended XMP packet's GUID is
        written.
    */
    std::array<char, 32> upperHex (const Digest& digest) noexcept;
}
