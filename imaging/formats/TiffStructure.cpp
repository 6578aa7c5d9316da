/*
 * Turns a block of TIFF bytes into entries that say where each value lies, then reads or patches
 * numbers through them. The constructor settles the size, the byte order and the validity, and the
 * read and write helpers below depend on that byte order. A caller takes a directory offset to
 * readDirectory(), picks an entry with find(), and hands it to readInteger(), readNumber() or
 * writeSingleInteger(). Entries hold offsets rather than copies, so they have meaning only with
 * the bytes they were read from.
 */
#include "imaging/formats/TiffStructure.h"

#include <algorithm>
#include <cstring>

namespace
{
    constexpr std::size_t tiffHeaderBytes = 8;
    constexpr std::size_t tiffEntryBytes = 12;
}

// When a tag occurs twice the first entry wins. The pointer leads into entries, so it dangles once
// that vector is refilled or destroyed.
const TiffStructure::Entry* TiffStructure::Directory::find (std::uint16_t tag) const noexcept
{
    for (const auto& e : entries)
        if (e.tag == tag)
            return &e;

    return nullptr;
}

TiffStructure::TiffStructure (std::uint8_t* bytes, std::size_t numBytes) noexcept
    : data (bytes), size (bytes != nullptr ? numBytes : 0)
{
    if (size < tiffHeaderBytes)
        return;

    if (data[0] == 'I' && data[1] == 'I')
        bigEndian = false;
    else if (data[0] == 'M' && data[1] == 'M')
        bigEndian = true;
    else
        return;

    // The byte order must be settled before this read, since read16 uses it. BigTIFF carries 43
    // here and stays invalid.
    valid = read16 (2) == 42;
}

std::size_t TiffStructure::typeSize (std::uint16_t type) noexcept
{
    switch (type)
    {
        case byteType: case asciiType: case sbyteType: case undefinedType:  return 1;
        case shortType: case sshortType:                                     return 2;
        case longType: case slongType: case floatType:                       return 4;
        case rationalType: case srationalType: case doubleType:              return 8;
        default:                                                             return 0;
    }
}

bool TiffStructure::readDirectory (std::size_t offset, Directory& out) const
{
    out = {};

    if (! valid || offset < tiffHeaderBytes || ! has (offset, 2))
        return false;

    out.offset = offset;
    const std::size_t count = read16 (offset);
    // The count is only a claim, so the reservation is capped by what fits: 65535 entries claimed
    // at offset 8 of 100 bytes reserve (100 - 8 - 2) / 12 = 7. The has() test above keeps the
    // subtraction from wrapping.
    out.entries.reserve (std::min (count, (size - offset - 2) / tiffEntryBytes));

    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t at = offset + 2 + i * tiffEntryBytes;

        // The entries read so far are kept, and nextLinkOffset stays 0 because the link would lie
        // further out still.
        if (! has (at, tiffEntryBytes))
            return true;

        Entry e;
        e.tag = read16 (at);
        e.type = read16 (at + 2);
        e.count = read32 (at + 4);
        e.entryOffset = at;

        // A 32-bit count times 8 can pass 32 bits, so the product is formed in 64.
        const std::uint64_t bytes = (std::uint64_t) e.count * typeSize (e.type);

        if (typeSize (e.type) == 0)
        {
            // A type nobody knows: its value cannot be found, whatever the count says.
            e.valueOffset = at + 8;
        }
        else if (bytes <= 4)
        {
            e.valueOffset = at + 8;
            e.valueBytes = (std::size_t) bytes;
            e.valueInside = true;
        }
        else
        {
            e.valueOffset = read32 (at + 8);
            e.valueBytes = bytes <= size ? (std::size_t) bytes : 0;
            e.valueInside = bytes <= size && has (e.valueOffset, (std::size_t) bytes);
        }

        out.entries.push_back (e);
    }

    // The link follows the last claimed entry: 3 entries at offset 8 put it at 8 + 2 + 36 = 46,
    // and it needs bytes 46 to 49.
    const std::size_t link = offset + 2 + count * tiffEntryBytes;
    out.nextLinkOffset = has (link, 4) ? link : 0;
    return true;
}

// Signed types are not sign-extended: an SSHORT of -1 gives 65535. Use readNumber() where the sign
// matters.
bool TiffStructure::readInteger (const Entry& e, std::uint32_t index, std::uint32_t& value) const noexcept
{
    if (! e.valueInside || index >= e.count)
        return false;

    switch (e.type)
    {
        case byteType: case sbyteType:    value = data[e.valueOffset + index]; return true;
        case shortType: case sshortType:  value = read16 (e.valueOffset + (std::size_t) index * 2); return true;
        case longType: case slongType:    value = read32 (e.valueOffset + (std::size_t) index * 4); return true;
        default:                          return false;
    }
}

bool TiffStructure::readNumber (const Entry& e, std::uint32_t index, double& value) const noexcept
{
    if (! e.valueInside || index >= e.count)
        return false;

    const std::size_t at = e.valueOffset + (std::size_t) index * typeSize (e.type);

    switch (e.type)
    {
        case byteType:    value = data[at]; return true;
        case sbyteType:   value = (std::int8_t) data[at]; return true;
        case shortType:   value = read16 (at); return true;
        case sshortType:  value = (std::int16_t) read16 (at); return true;
        case longType:    value = read32 (at); return true;
        case slongType:   value = (std::int32_t) read32 (at); return true;

        case rationalType:
        case srationalType:
        {
            const auto numerator = read32 (at), denominator = read32 (at + 4);

            if (denominator == 0)
                return false;

            value = e.type == rationalType ? (double) numerator / (double) denominator
                                           : (double) (std::int32_t) numerator / (double) (std::int32_t) denominator;
            return true;
        }

        case floatType:
        {
            const std::uint32_t bits = read32 (at);
            float f;
            static_assert (sizeof (f) == sizeof (bits));
            std::memcpy (&f, &bits, sizeof (f));
            value = f;
            return true;
        }

        case doubleType:
        {
            // read32 orders the bytes within each half, but which half comes first depends on the
            // byte order too.
            const std::uint64_t high = read32 (at + (bigEndian ? 0 : 4)), low = read32 (at + (bigEndian ? 4 : 0));
            const std::uint64_t bits = (high << 32) | low;
            double d;
            std::memcpy (&d, &bits, sizeof (d));
            value = d;
            return true;
        }

        default:
            return false;
    }
}

// The value stays within the 12-byte entry, so no other offset moves. The caller's Entry is not
// updated: after a SHORT becomes LONG, read the directory again before reading through it.
bool TiffStructure::writeSingleInteger (const Entry& e, std::uint32_t value) noexcept
{
    if (e.count != 1 || ! has (e.entryOffset, tiffEntryBytes))
        return false;

    if (e.type == shortType && value <= 0xffff)
    {
        // A SHORT fills the first two bytes of the 4-byte value field in either byte order; the
        // other two are cleared.
        write16 (e.entryOffset + 8, (std::uint16_t) value);
        write16 (e.entryOffset + 10, 0);
        return true;
    }

    // A SHORT given 70000 arrives here, and its type must change along with its value or a reader
    // would take only two of the four bytes.
    if (e.type == shortType || e.type == longType)
    {
        write16 (e.entryOffset + 2, longType);
        write32 (e.entryOffset + 8, value);
        return true;
    }

    return false;
}

// No bounds check is made in this or the three helpers below: the caller must have established the
// range with has() or valueInside.
std::uint16_t TiffStructure::read16 (std::size_t offset) const noexcept
{
    const auto* p = data + offset;
    return bigEndian ? (std::uint16_t) ((p[0] << 8) | p[1]) : (std::uint16_t) ((p[1] << 8) | p[0]);
}

std::uint32_t TiffStructure::read32 (std::size_t offset) const noexcept
{
    const auto* p = data + offset;
    return bigEndian ? ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3]
                     : ((std::uint32_t) p[3] << 24) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[1] << 8) | p[0];
}

void TiffStructure::write16 (std::size_t offset, std::uint16_t value) noexcept
{
    auto* p = data + offset;
    p[bigEndian ? 0 : 1] = (std::uint8_t) (value >> 8);
    p[bigEndian ? 1 : 0] = (std::uint8_t) (value & 0xff);
}

void TiffStructure::write32 (std::size_t offset, std::uint32_t value) noexcept
{
    // 0x00011170 is stored as 00 01 11 70 in big-endian order and as 70 11 01 00 in little-endian
    // order.
    write16 (offset + (bigEndian ? 0 : 2), (std::uint16_t) (value >> 16));
    write16 (offset + (bigEndian ? 2 : 0), (std::uint16_t) (value & 0xffff));
}
