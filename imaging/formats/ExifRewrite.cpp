#include "imaging/formats/ExifRewrite.h"

#include "imaging/formats/TiffStructure.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ExifRewrite
{
namespace
{
    constexpr std::size_t exifHeaderBytes = 6;     // "Exif\0\0"

    constexpr std::uint16_t imageWidthTag = 0x0100, imageLengthTag = 0x0101;
    constexpr std::uint16_t stripOffsetsTag = 0x0111, stripByteCountsTag = 0x0117;
    constexpr std::uint16_t thumbnailOffsetTag = 0x0201, thumbnailLengthTag = 0x0202;
    constexpr std::uint16_t exifIfdTag = 0x8769;
    constexpr std::uint16_t pixelXDimensionTag = 0xa002, pixelYDimensionTag = 0xa003;

    // Strips of an uncompressed thumbnail zeroed at most; a thumbnail never has more.
    constexpr std::uint32_t maxStripsZeroed = 4096;

    bool isExifPayload (const void* payload, std::size_t numBytes) noexcept
    {
        return payload != nullptr && numBytes >= exifHeaderBytes + 8 && std::memcmp (payload, "Exif\0\0", exifHeaderBytes) == 0;
    }

    /** The first IFD and, when linked and readable, the second. */
    struct Directories
    {
        TiffStructure::Directory first, second;
        bool hasSecond = false;
    };

    bool readDirectories (const TiffStructure& tiff, Directories& out)
    {
        if (! tiff.isValid() || ! tiff.readDirectory (tiff.firstDirectoryOffset(), out.first))
            return false;

        if (out.first.nextLinkOffset != 0)
        {
            const auto second = tiff.read32 (out.first.nextLinkOffset);
            out.hasSecond = second != 0 && tiff.readDirectory (second, out.second);
        }

        return true;
    }

    /** Where a JPEG thumbnail lies; false when the entries are missing or point outside. */
    bool jpegThumbnailRegion (const TiffStructure& tiff, const TiffStructure::Directory& ifd, std::size_t& start, std::size_t& length)
    {
        const auto* offsetEntry = ifd.find (thumbnailOffsetTag);
        const auto* lengthEntry = ifd.find (thumbnailLengthTag);
        std::uint32_t offset = 0, bytes = 0;

        if (offsetEntry == nullptr || lengthEntry == nullptr
             || ! tiff.readInteger (*offsetEntry, 0, offset) || ! tiff.readInteger (*lengthEntry, 0, bytes)
             || ! tiff.has (offset, bytes))
            return false;

        start = offset;
        length = bytes;
        return true;
    }

    void zeroStrips (TiffStructure& tiff, const TiffStructure::Directory& ifd)
    {
        const auto* offsets = ifd.find (stripOffsetsTag);
        const auto* counts = ifd.find (stripByteCountsTag);

        if (offsets == nullptr || counts == nullptr)
            return;

        const auto n = std::min ({ offsets->count, counts->count, maxStripsZeroed });

        for (std::uint32_t i = 0; i < n; ++i)
        {
            std::uint32_t offset = 0, bytes = 0;

            if (tiff.readInteger (*offsets, i, offset) && tiff.readInteger (*counts, i, bytes) && tiff.has (offset, bytes))
                std::memset (tiff.getData() + offset, 0, bytes);
        }
    }

    void writeSize (TiffStructure& tiff, const TiffStructure::Directory& ifd, std::uint16_t tag, int value)
    {
        if (const auto* entry = ifd.find (tag))
            tiff.writeSingleInteger (*entry, (std::uint32_t) std::max (0, value));
    }

    /** The end of a directory's table and link: bytes before it may be cut off safely. */
    std::size_t tableEnd (const TiffStructure::Directory& ifd)
    {
        return ifd.offset + 2 + ifd.entries.size() * 12 + 4;
    }
}

bool hasThumbnail (const void* payload, std::size_t numBytes)
{
    if (! isExifPayload (payload, numBytes))
        return false;

    std::vector<std::uint8_t> copy (static_cast<const std::uint8_t*> (payload) + exifHeaderBytes,
                                    static_cast<const std::uint8_t*> (payload) + numBytes);
    TiffStructure tiff (copy.data(), copy.size());
    Directories dirs;

    return readDirectories (tiff, dirs) && dirs.hasSecond
            && (dirs.second.find (thumbnailOffsetTag) != nullptr || dirs.second.find (stripOffsetsTag) != nullptr);
}

juce::MemoryBlock forSavedPicture (const void* payload, std::size_t numBytes, int width, int height,
                                   const juce::MemoryBlock& thumbnail)
{
    if (! isExifPayload (payload, numBytes))
        return {};

    std::vector<std::uint8_t> bytes (static_cast<const std::uint8_t*> (payload),
                                     static_cast<const std::uint8_t*> (payload) + numBytes);
    TiffStructure tiff (bytes.data() + exifHeaderBytes, bytes.size() - exifHeaderBytes);
    Directories dirs;

    if (! readDirectories (tiff, dirs))
        return {};

    writeSize (tiff, dirs.first, imageWidthTag, width);
    writeSize (tiff, dirs.first, imageLengthTag, height);

    // Structures whose entries are written stay in front of any cut.
    std::size_t keepAtLeast = tableEnd (dirs.first);

    if (const auto* exifPointer = dirs.first.find (exifIfdTag))
    {
        std::uint32_t offset = 0;
        TiffStructure::Directory exif;

        if (tiff.readInteger (*exifPointer, 0, offset) && tiff.readDirectory (offset, exif))
        {
            writeSize (tiff, exif, pixelXDimensionTag, width);
            writeSize (tiff, exif, pixelYDimensionTag, height);
            keepAtLeast = std::max (keepAtLeast, tableEnd (exif));
        }
    }

    std::size_t tiffEnd = tiff.getSize();
    bool replace = false;
    const TiffStructure::Entry* offsetEntry = nullptr;
    const TiffStructure::Entry* lengthEntry = nullptr;

    if (dirs.hasSecond)
    {
        keepAtLeast = std::max (keepAtLeast, tableEnd (dirs.second));
        std::size_t start = 0, length = 0;

        if (jpegThumbnailRegion (tiff, dirs.second, start, length))
        {
            std::memset (tiff.getData() + start, 0, length);

            if (start + length == tiffEnd && start >= keepAtLeast)
                tiffEnd = start;
        }

        zeroStrips (tiff, dirs.second);

        offsetEntry = dirs.second.find (thumbnailOffsetTag);
        lengthEntry = dirs.second.find (thumbnailLengthTag);
        const std::size_t newStart = (tiffEnd + 1) & ~(std::size_t) 1;

        replace = thumbnail.getSize() > 0
                   && offsetEntry != nullptr && lengthEntry != nullptr
                   && offsetEntry->count == 1 && lengthEntry->count == 1
                   && (offsetEntry->type == TiffStructure::longType || offsetEntry->type == TiffStructure::shortType)
                   && (lengthEntry->type == TiffStructure::longType || lengthEntry->type == TiffStructure::shortType)
                   && dirs.second.find (stripOffsetsTag) == nullptr
                   && exifHeaderBytes + newStart + thumbnail.getSize() <= maxPayloadBytes;
    }
    else if (dirs.first.nextLinkOffset != 0 && tiff.read32 (dirs.first.nextLinkOffset) != 0)
    {
        // A link to nothing readable: a reader could still go looking there.
        tiff.write32 (dirs.first.nextLinkOffset, 0);
    }

    if (dirs.hasSecond && ! replace)
        tiff.write32 (dirs.first.nextLinkOffset, 0);

    if (! replace)
    {
        bytes.resize (exifHeaderBytes + tiffEnd);
        return juce::MemoryBlock (bytes.data(), bytes.size());
    }

    const std::size_t newStart = (tiffEnd + 1) & ~(std::size_t) 1;
    const auto offsetCopy = *offsetEntry, lengthCopy = *lengthEntry;

    bytes.resize (exifHeaderBytes + newStart, 0);
    bytes.insert (bytes.end(), static_cast<const std::uint8_t*> (thumbnail.getData()),
                  static_cast<const std::uint8_t*> (thumbnail.getData()) + thumbnail.getSize());

    TiffStructure out (bytes.data() + exifHeaderBytes, bytes.size() - exifHeaderBytes);
    jassert (out.has (offsetCopy.entryOffset, 12) && out.has (lengthCopy.entryOffset, 12));
    out.writeSingleInteger (offsetCopy, (std::uint32_t) newStart);
    out.writeSingleInteger (lengthCopy, (std::uint32_t) thumbnail.getSize());
    return juce::MemoryBlock (bytes.data(), bytes.size());
}
}
