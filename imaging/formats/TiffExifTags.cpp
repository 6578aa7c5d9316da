/*
 * Carries the metadata of an Exif block over into a TIFF file. Each public function but
 * isBigEndian() parses its own copy of the block through Block. layOut() has a Writer append the
 * sub-directories to one buffer, with offsets already counted from where that buffer will sit in
 * the file. setMainTags() then puts the text tags and the offsets layOut() returned on the image's
 * directory. An offset of 0 means "no such directory" all the way through.
 */
#include "imaging/formats/TiffExifTags.h"

#include "imaging/formats/TiffStructure.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace TiffExifTags
{
namespace
{
    constexpr std::uint16_t exifIfdTag = 0x8769, gpsIfdTag = 0x8825;
    constexpr std::uint16_t interoperabilityIfdTag = 0xa005, makerNoteTag = 0x927c;
    constexpr std::uint16_t resolutionUnitTag = 0x0128;
    constexpr std::uint16_t pixelXDimensionTag = 0xa002, pixelYDimensionTag = 0xa003;
    // Two bytes of tag, two of type, four of count, and four holding the value or its offset.
    constexpr std::size_t entryBytes = 12;

    constexpr std::uint16_t descriptiveTags[] = { TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL, TIFFTAG_SOFTWARE,
                                                  TIFFTAG_DATETIME, TIFFTAG_ARTIST, TIFFTAG_COPYRIGHT };

    /** A copy of the block to walk (TiffStructure views mutable bytes). */
    struct Block
    {
        explicit Block (const juce::MemoryBlock& exifTiff)
            : bytes (static_cast<const std::uint8_t*> (exifTiff.getData()),
                     static_cast<const std::uint8_t*> (exifTiff.getData()) + exifTiff.getSize()),
              tiff (bytes.data(), bytes.size())
        {
            // Stays false for a malformed block, so callers test it before they use first.
            haveFirst = tiff.isValid() && tiff.readDirectory (tiff.firstDirectoryOffset(), first);
        }

        /** The directory a pointer entry of ifd leads to. */
        bool readSubDirectory (const TiffStructure::Directory& ifd, std::uint16_t pointerTag, TiffStructure::Directory& out) const
        {
            const auto* pointer = ifd.find (pointerTag);
            std::uint32_t offset = 0;
            // Fails alike when the pointer is missing, its value cannot be read or the directory
            // there cannot be read.
            return pointer != nullptr && tiff.readInteger (*pointer, 0, offset) && tiff.readDirectory (offset, out);
        }

        /** An ASCII entry's text up to its first zero. */
        std::string text (const TiffStructure::Entry& e) const
        {
            // The text may lack its closing zero, so the search stops at valueBytes. The caller
            // must have checked valueInside.
            const auto* start = reinterpret_cast<const char*> (bytes.data() + e.valueOffset);
            return std::string (start, strnlen (start, e.valueBytes));
        }

        // Must be declared before tiff, which is built from this vector's data pointer.
        std::vector<std::uint8_t> bytes;
        TiffStructure tiff;
        TiffStructure::Directory first;
        bool haveFirst = false;
    };

    /** Appends directories in the block's byte order, their offsets counted from base. */
    class Writer
    {
    public:
        Writer (const Block& blockToUse, std::uint32_t baseOffset)
            : block (blockToUse), base (baseOffset), bigEndian (blockToUse.tiff.isBigEndian())
        {
        }

        /** Writes one directory: its kept entries in tag order, each value as it came; a
            pointer to an interoperability IFD names interopAt (left out when 0).
            @returns its file offset, or 0 when no entry is kept
        */
        std::uint32_t directory (const TiffStructure::Directory& ifd, std::uint32_t interopAt)
        {
            // These point into ifd.entries, which must stay unchanged until the directory is
            // written.
            std::vector<const TiffStructure::Entry*> kept;

            for (const auto& e : ifd.entries)
            {
                const bool pointer = e.tag == exifIfdTag || e.tag == gpsIfdTag || e.tag == interoperabilityIfdTag;

                // Exif and GPS pointers are dropped from every directory written here: their
                // offsets hold only inside the block, and setMainTags() sets new ones on the
                // image's directory.
                if (e.tag == makerNoteTag || (pointer && (e.tag != interoperabilityIfdTag || interopAt == 0)))
                    continue;

                // A pointer is spared this test because its old value is replaced by interopAt.
                if (! pointer && (! e.valueInside || e.count == 0 || e.valueBytes == 0))
                    continue;

                kept.push_back (&e);
            }

            // The stable sort keeps equal tags in the order they came, so unique() retains the
            // first of them.
            std::stable_sort (kept.begin(), kept.end(), [] (const auto* a, const auto* b) { return a->tag < b->tag; });
            kept.erase (std::unique (kept.begin(), kept.end(), [] (const auto* a, const auto* b) { return a->tag == b->tag; }),
                        kept.end());

            // Values beyond the block's own size in all are a hostile block's repeats.
            std::size_t valueBudget = block.bytes.size();
            // Each directory starts with a fresh budget, spent in tag order. In a block of 1000
            // bytes, values of 600, 600 and 300 keep the first, drop the second and keep the
            // third. Values of up to four bytes cost nothing, as they fit in the entry.
            kept.erase (std::remove_if (kept.begin(), kept.end(), [&] (const auto* e)
            {
                if (e->valueBytes <= 4)
                    return false;

                if (e->valueBytes > valueBudget)
                    return true;

                valueBudget -= e->valueBytes;
                return false;
            }), kept.end());

            // Returning before anything is appended leaves no empty table behind.
            if (kept.empty())
                return 0;

            align();
            const auto start = bytes.size();
            // An entry count, the entries and the offset of a next directory: three entries take 2
            // + 36 + 4 = 42 bytes. The zeros from resize() leave that last offset at 0, which ends
            // the chain.
            const auto tableBytes = 2 + kept.size() * entryBytes + 4;
            bytes.resize (start + tableBytes, 0);
            put16 (start, (std::uint16_t) kept.size());

            for (std::size_t i = 0; i < kept.size(); ++i)
            {
                const auto& e = *kept[i];
                // Positions are kept as indexes, not pointers, because appending a value below may
                // reallocate the buffer.
                const auto at = start + 2 + i * entryBytes;

                if (e.tag == interoperabilityIfdTag)
                {
                    put16 (at, e.tag);
                    put16 (at + 2, TiffStructure::longType);
                    put32 (at + 4, 1);
                    put32 (at + 8, interopAt);
                    continue;
                }

                std::uint32_t size = 0;

                // The type must change along with the bytes: in a big-endian file 4000 is 0F A0 00
                // 00 as a SHORT entry but 00 00 0F A0 as a LONG.
                if ((e.tag == pixelXDimensionTag || e.tag == pixelYDimensionTag) && e.type == TiffStructure::shortType
                     && e.count == 1 && block.tiff.readInteger (e, 0, size))
                {
                    put16 (at, e.tag);
                    put16 (at + 2, TiffStructure::longType);
                    put32 (at + 4, 1);
                    put32 (at + 8, size);
                    continue;
                }

                put16 (at, e.tag);
                put16 (at + 2, e.type);
                put32 (at + 4, e.count);
                // The value's bytes are copied unconverted, which is right only because the file
                // uses the block's byte order.
                const auto* value = block.bytes.data() + e.valueOffset;

                if (e.valueBytes <= 4)
                {
                    // Short values sit at the start of the field, and the bytes after them are
                    // still zero from resize().
                    std::memcpy (bytes.data() + at + 8, value, e.valueBytes);
                    continue;
                }

                // Padding has to come before the offset is taken, and the offset before the
                // insert, so that it names the value's first byte.
                align();
                put32 (at + 8, fileOffset (bytes.size()));
                bytes.insert (bytes.end(), value, value + e.valueBytes);
            }

            return fileOffset (start);
        }

        std::vector<std::uint8_t> bytes;

    private:
        // Directories and long values start at even offsets. Evenness in the buffer carries over
        // to the file only while base is even, which layOut() asserts.
        void align()
        {
            if (bytes.size() % 2 != 0)
                bytes.push_back (0);
        }

        std::uint32_t fileOffset (std::size_t at) const { return base + (std::uint32_t) at; }

        void put16 (std::size_t at, std::uint16_t v)
        {
            // 0x0102 is stored as 01 02 when big-endian, else as 02 01.
            bytes[at]     = (std::uint8_t) (bigEndian ? v >> 8 : v);
            bytes[at + 1] = (std::uint8_t) (bigEndian ? v : v >> 8);
        }

        void put32 (std::size_t at, std::uint32_t v)
        {
            // The halves are ordered here and the bytes within each by put16().
            put16 (at,     (std::uint16_t) (bigEndian ? v >> 16 : v));
            put16 (at + 2, (std::uint16_t) (bigEndian ? v : v >> 16));
        }

        const Block& block;
        const std::uint32_t base;
        const bool bigEndian;
    };
}

bool isBigEndian (const juce::MemoryBlock& exifTiff) noexcept
{
    return exifTiff.getSize() >= 2 && std::memcmp (exifTiff.getData(), "MM", 2) == 0;
}

Directories layOut (const juce::MemoryBlock& exifTiff, std::uint32_t base)
{
    jassert (base % 2 == 0);
    Directories result;
    const Block block (exifTiff);

    if (! block.haveFirst)
        return result;

    Writer writer (block, base);
    TiffStructure::Directory exif, interop, gps;

    // The interoperability IFD goes first, so the Exif IFD can point at it.
    if (block.readSubDirectory (block.first, exifIfdTag, exif))
    {
        // If the interoperability IFD is unreadable or keeps no entry, this is 0 and the Exif IFD
        // is written without a pointer to it.
        const auto interopAt = block.readSubDirectory (exif, interoperabilityIfdTag, interop) ? writer.directory (interop, 0) : 0;
        result.exif = writer.directory (exif, interopAt);
    }

    // Looked up from the first IFD, so GPS data survives even when the Exif IFD cannot be read.
    if (block.readSubDirectory (block.first, gpsIfdTag, gps))
        result.gps = writer.directory (gps, 0);

    result.bytes = std::move (writer.bytes);
    return result;
}

std::uint16_t resolutionUnit (const juce::MemoryBlock& exifTiff)
{
    const Block block (exifTiff);
    std::uint32_t unit = 0;
    const auto* e = block.haveFirst ? block.first.find (resolutionUnitTag) : nullptr;

    // A missing or unreadable tag and any other unit all fall back to inches.
    return e != nullptr && block.tiff.readInteger (*e, 0, unit) && unit == RESUNIT_CENTIMETER ? RESUNIT_CENTIMETER
                                                                                                : RESUNIT_INCH;
}

bool setMainTags (TIFF* tif, const juce::MemoryBlock& exifTiff, const Directories& directories)
{
    const Block block (exifTiff);

    // Text tags are best effort: one that libtiff refuses does not affect the result. libtiff
    // copies the string, so the temporary may go at once.
    if (block.haveFirst)
        for (const auto tag : descriptiveTags)
            if (const auto* e = block.first.find (tag); e != nullptr && e->type == TiffStructure::asciiType && e->valueInside)
                TIFFSetField (tif, tag, block.text (*e).c_str());

    // The cast matters because TIFFSetField takes variable arguments, which are not converted to
    // the 64-bit offset it reads for these tags. If the Exif pointer is refused, the GPS one is
    // not tried.
    return (directories.exif == 0 || TIFFSetField (tif, TIFFTAG_EXIFIFD, (std::uint64_t) directories.exif) == 1)
        && (directories.gps == 0 || TIFFSetField (tif, TIFFTAG_GPSIFD, (std::uint64_t) directories.gps) == 1);
}
}
