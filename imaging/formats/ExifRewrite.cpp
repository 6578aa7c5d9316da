/*
 * Rewrites an Exif block held in memory so that its size entries, orientation and thumbnail match
 * a newly saved picture. forSavedPicture works on its own copy of the payload: it reads the
 * directories, writes the sizes in place, gathers the byte ranges that must survive into a
 * Structure, and only then zeroes the old thumbnail against those ranges. The result of the
 * zeroing helps decide whether a new thumbnail is appended or the link to the second directory is
 * cleared. Offsets inside the block count from the TIFF header, which starts exifHeaderBytes into
 * the payload.
 */
#include "imaging/formats/ExifRewrite.h"

#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/TiffStructure.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace ExifRewrite
{
namespace
{
    constexpr std::size_t exifHeaderBytes = 6;     // "Exif\0\0"

    constexpr std::uint16_t imageWidthTag = 0x0100, imageLengthTag = 0x0101;
    constexpr std::uint16_t stripOffsetsTag = 0x0111, stripByteCountsTag = 0x0117;
    constexpr std::uint16_t thumbnailOffsetTag = 0x0201, thumbnailLengthTag = 0x0202;
    constexpr std::uint16_t exifIfdTag = 0x8769, gpsIfdTag = 0x8825, interopIfdTag = 0xa005;
    constexpr std::uint16_t pixelXDimensionTag = 0xa002, pixelYDimensionTag = 0xa003;
    constexpr std::size_t tiffHeaderBytes = 8;

    // Strips of an uncompressed thumbnail zeroed at most; a thumbnail never has more.
    constexpr std::uint32_t maxStripsZeroed = 4096;

    // The size test comes before memcmp, so a short payload is not read past its end. The smallest
    // block that passes has 14 bytes: the 6 of the name and the 8 of a TIFF header.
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

    // Only the first directory is required. A link that is zero or leads to something unreadable
    // leaves hasSecond false and the call still succeeds, so callers must test hasSecond before
    // they use second.
    bool readDirectories (const TiffStructure& tiff, Directories& out)
    {
        if (! tiff.isValid() || ! tiff.readDirectory (tiff.firstDirectoryOffset(), out.first))
            return false;

        // nextLinkOffset is the position of the link field, not of the directory it leads to. That
        // is why forSavedPicture can unlink the second directory by writing 0 at this same
        // position.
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

        // Offset and length are checked against the block together, so a caller can use start and
        // length on the data without another check. On failure both keep the values they came
        // with.
        if (offsetEntry == nullptr || lengthEntry == nullptr
             || ! tiff.readInteger (*offsetEntry, 0, offset) || ! tiff.readInteger (*lengthEntry, 0, bytes)
             || ! tiff.has (offset, bytes))
            return false;

        start = offset;
        length = bytes;
        return true;
    }

    /** The bytes a reader needs to find its way through the block: the header, the tables of
        the directories (as long as their counts say, within the block) and the values their
        entries point at. A thumbnail region that overlaps them is not a thumbnail.
    */
    class Structure
    {
    public:
        explicit Structure (const TiffStructure& tiffToUse) : tiff (tiffToUse)
        {
            add (0, tiffHeaderBytes);
        }

        void addDirectory (const TiffStructure::Directory& ifd)
        {
            // Takes the count from the block itself, as a reader would, and not from the entries
            // that were read. A count of 3 gives 2 + 36 + 4 = 42 bytes: the count, the entries and
            // the link.
            add (ifd.offset, 2 + (std::size_t) tiff.read16 (ifd.offset) * 12 + 4);

            // A value stored inside its own entry starts 8 bytes into it and is already covered by
            // the table's range. Only values stored elsewhere need a range of their own.
            for (const auto& entry : ifd.entries)
                if (entry.valueOffset != entry.entryOffset + 8)
                    add (entry.valueOffset, entry.valueBytes);
        }

        /** Sorts and joins the ranges; call once everything is added. */
        void finish()
        {
            // Sorting by start lets one pass join ranges that touch or overlap: [0, 8), [8, 62)
            // and [60, 70) become [0, 70). Afterwards the ends ascend as well as the starts, which
            // the binary search in firstEndingAfter depends on.
            std::sort (ranges.begin(), ranges.end());
            std::vector<Range> joined;

            for (const auto& r : ranges)
            {
                if (! joined.empty() && r.first <= joined.back().second)
                    joined.back().second = std::max (joined.back().second, r.second);
                else
                    joined.push_back (r);
            }

            ranges = std::move (joined);
        }

        // Needs finish() first. With ranges [0, 8) and [20, 30), a region at 8 of length 12 ends
        // at 20 and is clear, while length 13 reaches byte 20 and overlaps. An empty region
        // overlaps nothing.
        bool overlaps (std::size_t start, std::size_t length) const
        {
            const auto next = firstEndingAfter (start);
            return length > 0 && next != ranges.end() && next->first < start + length;
        }

        /** Zeroes the region's bytes that lie outside the structure. */
        void zeroOutside (std::uint8_t* data, std::size_t start, std::size_t length) const
        {
            const auto end = start + length;

            // Walks the gaps between ranges. With ranges [0, 8) and [20, 30), a region from 5 to
            // 35 first moves start to 8, then zeroes 8 to 20, moves to 30, and zeroes 30 to 35
            // once the ranges have run out. The break keeps r from being read or advanced past the
            // end.
            for (auto r = firstEndingAfter (start); start < end; ++r)
            {
                const auto gapEnd = r == ranges.end() ? end : std::min (end, r->first);

                if (gapEnd > start)
                    std::memset (data + start, 0, gapEnd - start);

                if (r == ranges.end())
                    break;

                start = std::max (start, r->second);
            }
        }

    private:
        using Range = std::pair<std::size_t, std::size_t>;    // [first, second)

        void add (std::size_t start, std::size_t length)
        {
            // Clips a range to the block, so a table or value that claims too much protects only
            // bytes that exist: in a block of 100, start 90 and length 30 give [90, 100).
            // Subtracting start first also avoids an overflow in start + length.
            if (start < tiff.getSize() && length > 0)
                ranges.emplace_back (start, start + std::min (length, tiff.getSize() - start));
        }

        std::vector<Range>::const_iterator firstEndingAfter (std::size_t offset) const
        {
            // Finds the first range whose end lies beyond offset. Ends are exclusive, so a range
            // ending exactly at offset is passed over.
            return std::upper_bound (ranges.begin(), ranges.end(), offset,
                                     [] (std::size_t o, const Range& r) { return o < r.second; });
        }

        const TiffStructure& tiff;
        std::vector<Range> ranges;
    };

    /** Zeroes a region of the old thumbnail; of one that overlaps the structure, only the bytes
        outside it.
        @returns false when it overlapped the structure
    */
    bool zeroThumbnailBytes (TiffStructure& tiff, const Structure& structure, std::size_t start, std::size_t length)
    {
        // The region must already have been checked with tiff.has, and the structure must be
        // finished, since the writes below go straight to the data.
        if (structure.overlaps (start, length))
        {
            structure.zeroOutside (tiff.getData(), start, length);
            return false;
        }

        std::memset (tiff.getData() + start, 0, length);
        return true;
    }

    /** Zeroes the strips of an uncompressed thumbnail as zeroThumbnailBytes does.
        @returns false when a strip overlapped the structure
    */
    bool zeroStrips (TiffStructure& tiff, const TiffStructure::Directory& ifd, const Structure& structure)
    {
        const auto* offsets = ifd.find (stripOffsetsTag);
        const auto* counts = ifd.find (stripByteCountsTag);

        if (offsets == nullptr || counts == nullptr)
            return true;

        const auto n = std::min ({ offsets->count, counts->count, maxStripsZeroed });
        bool sound = true;

        for (std::uint32_t i = 0; i < n; ++i)
        {
            std::uint32_t offset = 0, bytes = 0;

            // A strip that cannot be read or lies outside the block is passed over and does not
            // make the result false. The call stands to the left of "&& sound" so that later
            // strips are still zeroed after one has overlapped.
            if (tiff.readInteger (*offsets, i, offset) && tiff.readInteger (*counts, i, bytes) && tiff.has (offset, bytes))
                sound = zeroThumbnailBytes (tiff, structure, offset, bytes) && sound;
        }

        return sound;
    }

    /** The directory an entry of ifd points at, when there is one and it can be read. */
    bool readLinkedDirectory (const TiffStructure& tiff, const TiffStructure::Directory& ifd, std::uint16_t tag,
                              TiffStructure::Directory& out)
    {
        std::uint32_t offset = 0;
        const auto* pointer = ifd.find (tag);
        return pointer != nullptr && tiff.readInteger (*pointer, 0, offset) && tiff.readDirectory (offset, out);
    }

    void writeSize (TiffStructure& tiff, const TiffStructure::Directory& ifd, std::uint16_t tag, int value)
    {
        // An absent tag is left absent: no entry is ever added, which would move the offsets
        // behind it. A negative size is written as 0.
        if (const auto* entry = ifd.find (tag))
            tiff.writeSingleInteger (*entry, (std::uint32_t) std::max (0, value));
    }

    /** The end of a directory's table and link: bytes before it may be cut off safely. */
    std::size_t tableEnd (const TiffStructure::Directory& ifd)
    {
        // Counts the entries that were read, unlike addDirectory. For a directory at 8 with 10
        // entries the result is 8 + 2 + 120 + 4 = 134.
        return ifd.offset + 2 + ifd.entries.size() * 12 + 4;
    }
}

bool hasThumbnail (const void* payload, std::size_t numBytes)
{
    if (! isExifPayload (payload, numBytes))
        return false;

    // The payload is const while TiffStructure works over writable bytes, so the test runs on a
    // copy without the Exif name.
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

    // Takes the whole payload, name included, whereas tiff views the same bytes from behind the
    // name. Both see each other's writes.
    ExifOrientation::resetInPayload (bytes.data(), bytes.size());
    writeSize (tiff, dirs.first, imageWidthTag, width);
    writeSize (tiff, dirs.first, imageLengthTag, height);

    // Structures whose entries are written stay in front of any cut.
    std::size_t keepAtLeast = tableEnd (dirs.first);
    // Holds the directories found so far; the second one is added below if there is one. All of
    // them must be in before finish(), because a range missed here could be zeroed as part of a
    // thumbnail.
    Structure structure (tiff);
    structure.addDirectory (dirs.first);
    TiffStructure::Directory exif, linked;

    if (readLinkedDirectory (tiff, dirs.first, exifIfdTag, exif))
    {
        writeSize (tiff, exif, pixelXDimensionTag, width);
        writeSize (tiff, exif, pixelYDimensionTag, height);
        keepAtLeast = std::max (keepAtLeast, tableEnd (exif));
        structure.addDirectory (exif);

        if (readLinkedDirectory (tiff, exif, interopIfdTag, linked))
            structure.addDirectory (linked);
    }

    if (readLinkedDirectory (tiff, dirs.first, gpsIfdTag, linked))
        structure.addDirectory (linked);

    std::size_t tiffEnd = tiff.getSize();
    bool replace = false;
    const TiffStructure::Entry* offsetEntry = nullptr;
    const TiffStructure::Entry* lengthEntry = nullptr;

    if (dirs.hasSecond)
    {
        // The second directory's entries are written again after the cut, so its table has to lie
        // in the part that is kept.
        keepAtLeast = std::max (keepAtLeast, tableEnd (dirs.second));
        structure.addDirectory (dirs.second);
        structure.finish();

        // A region over the structure is no thumbnail: nothing takes its place, and the second
        // IFD is unlinked.
        std::size_t start = 0, length = 0;
        bool sound = true;

        if (jpegThumbnailRegion (tiff, dirs.second, start, length))
        {
            sound = zeroThumbnailBytes (tiff, structure, start, length);

            // Only a thumbnail that reaches the very end can be cut off, as removing bytes from
            // the middle would shift everything behind them. In a block of 1000 bytes, a thumbnail
            // at 600 of length 400 moves tiffEnd to 600; one that ends at 900 is zeroed but keeps
            // its space.
            if (sound && start + length == tiffEnd && start >= keepAtLeast)
                tiffEnd = start;
        }

        sound = zeroStrips (tiff, dirs.second, structure) && sound;

        offsetEntry = dirs.second.find (thumbnailOffsetTag);
        lengthEntry = dirs.second.find (thumbnailLengthTag);
        // Rounds up to an even offset: 601 becomes 602 and 600 stays.
        const std::size_t newStart = (tiffEnd + 1) & ~(std::size_t) 1;

        // Each entry must hold one SHORT or LONG, so that a single integer can be written to it.
        // The size test counts the Exif name too: with newStart at 600, a thumbnail may have up to
        // 65533 - 606 = 64927 bytes.
        replace = sound && thumbnail.getSize() > 0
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

    // The second directory's table stays in the block; only the link to it is cleared, so readers
    // no longer reach it.
    if (dirs.hasSecond && ! replace)
        tiff.write32 (dirs.first.nextLinkOffset, 0);

    if (! replace)
    {
        bytes.resize (exifHeaderBytes + tiffEnd);
        return juce::MemoryBlock (bytes.data(), bytes.size());
    }

    const std::size_t newStart = (tiffEnd + 1) & ~(std::size_t) 1;
    const auto offsetCopy = *offsetEntry, lengthCopy = *lengthEntry;

    // Drops the old tail and, when tiffEnd was odd, adds one zero byte so that the thumbnail
    // starts at newStart.
    bytes.resize (exifHeaderBytes + newStart, 0);
    bytes.insert (bytes.end(), static_cast<const std::uint8_t*> (thumbnail.getData()),
                  static_cast<const std::uint8_t*> (thumbnail.getData()) + thumbnail.getSize());

    // The insert may have moved the vector's storage, which leaves tiff pointing at freed memory.
    // From here on only this new view may be used.
    TiffStructure out (bytes.data() + exifHeaderBytes, bytes.size() - exifHeaderBytes);
    jassert (out.has (offsetCopy.entryOffset, 12) && out.has (lengthCopy.entryOffset, 12));
    out.writeSingleInteger (offsetCopy, (std::uint32_t) newStart);
    out.writeSingleInteger (lengthCopy, (std::uint32_t) thumbnail.getSize());
    return juce::MemoryBlock (bytes.data(), bytes.size());
}
}
