/*
 * Finds, adds and rewrites the ICC profile, Exif block and XMP packet that a picture carries as
 * JPEG marker segments in its property set. Reading walks the markers once through a collector,
 * which joins the profile's chunks and keeps the first Exif and XMP blocks. Adding wraps raw bytes
 * in the segment's name and appends them as the next numbered marker. For a save, the marker list
 * is rebuilt from the start: blocks tied to the opened file are dropped, thumbnails are removed or
 * remade, and the rest is carried over.
 */
#include "imaging/formats/PictureMetadata.h"

#include "imaging/formats/ExifRewrite.h"
#include "imaging/formats/ExtendedXmp.h"
#include "imaging/formats/JpegMarkers.h"
#include "imaging/formats/XmpOrientation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace PictureMetadata
{
namespace
{
    constexpr int app1 = 0xe1, app2 = 0xe2;

    constexpr char iccName[] = "ICC_PROFILE";                     // with its zero: 12 bytes
    constexpr std::size_t iccHeaderBytes = 14;                    // name, sequence number, count
    constexpr std::size_t iccChunkBytes = (std::size_t) JpegMarkers::maxPayloadBytes - iccHeaderBytes;

    constexpr char exifName[] = "Exif\0";                         // with the final zero: 6 bytes
    constexpr std::size_t exifHeaderBytes = 6;
    constexpr char xmpName[] = "http://ns.adobe.com/xap/1.0/";    // with its zero: 29 bytes
    constexpr std::size_t xmpHeaderBytes = sizeof (xmpName);
    // Keeps pieceNameBytes long enough for pieceOf: a caller holding just that many bytes of a
    // payload can already tell which piece it is.
    static_assert (xmpHeaderBytes == pieceNameBytes && iccHeaderBytes <= pieceNameBytes);

    constexpr std::size_t iccProfileHeaderBytes = 128;
    constexpr std::size_t iccMinimumBytes = iccProfileHeaderBytes + 4;   // the header and a tag count

    bool startsWith (const JpegMarkers::Marker& marker, const void* prefix, std::size_t bytes) noexcept
    {
        // The size is tested first, so the comparison never reads past a short payload.
        return marker.size >= bytes && std::memcmp (marker.data, prefix, bytes) == 0;
    }

    void appendMarker (juce::NamedValueSet& properties, int code, const juce::var& payload)
    {
        // Markers are numbered from 1 without gaps: with a count of 2 the new one is stored under
        // 3, and the count then becomes 3.
        const int k = JpegMarkers::getCount (properties) + 1;
        properties.set (JpegMarkers::codeKey (k), code);
        properties.set (JpegMarkers::dataKey (k), payload);
        properties.set ("markerCount", k);
    }

    void appendMarker (juce::NamedValueSet& properties, int code, const void* data, std::size_t numBytes)
    {
        appendMarker (properties, code, JpegMarkers::payloadValue (data, numBytes));
    }

    /** An XMP packet as a file that holds it whole (PNG, TIFF) may carry it: such a file has no
        extension segments, so a pointer to an extension (HasExtendedXMP) would name what is not
        there. The pointer goes; a packet whose pointer cannot be taken out goes whole.
    */
    juce::MemoryBlock withoutExtensionPointer (const void* packet, std::size_t numBytes)
    {
        static constexpr char pointerName[] = "HasExtendedXMP";
        const auto* bytes = static_cast<const char*> (packet);

        if (std::search (bytes, bytes + numBytes, pointerName, pointerName + sizeof (pointerName) - 1) == bytes + numBytes)
            return juce::MemoryBlock (packet, numBytes);

        // The pointer remover works on a whole segment payload, so the XMP name is put in front
        // for the call and cut off again from its result.
        juce::MemoryBlock payload (xmpName, xmpHeaderBytes);
        payload.append (packet, numBytes);
        const auto kept = ExtendedXmp::withoutPointer (payload.getData(), payload.getSize());

        // Nothing beyond the name means that no packet is left; the empty block tells callers to
        // leave the XMP out.
        if (kept.getSize() <= xmpHeaderBytes)
            return {};

        return juce::MemoryBlock (static_cast<const char*> (kept.getData()) + xmpHeaderBytes, kept.getSize() - xmpHeaderBytes);
    }

    void appendWithPrefix (juce::NamedValueSet& properties, const void* prefix, std::size_t prefixBytes,
                           const void* data, std::size_t numBytes)
    {
        // A piece that does not fit in one segment together with its prefix is left out silently;
        // only ICC profiles are split over several.
        if (data == nullptr || numBytes == 0 || numBytes > (std::size_t) JpegMarkers::maxPayloadBytes - prefixBytes)
            return;

        juce::MemoryBlock payload (prefix, prefixBytes);
        payload.append (data, numBytes);
        appendMarker (properties, app1, payload.getData(), payload.getSize());
    }

    /** Gathers the profile's chunks, the first Exif block and the first XMP packet of a walk. */
    class PieceCollector
    {
    public:
        void add (const JpegMarkers::Marker& marker)
        {
            switch (pieceOf (marker.code, marker.data, marker.size))
            {
                case Piece::exif:
                    if (! hasExif)
                        pieces.exif.replaceAll (marker.data + exifHeaderBytes, marker.size - exifHeaderBytes);

                    // Set on the first block whatever it held, so a later Exif block never
                    // replaces it.
                    hasExif = true;
                    break;

                case Piece::xmp:
                    if (! hasXmp)
                        pieces.xmp = withoutExtensionPointer (marker.data + xmpHeaderBytes, marker.size - xmpHeaderBytes);

                    // Also set when the packet was dropped for its extension pointer; a later
                    // packet does not take its place.
                    hasXmp = true;
                    break;

                case Piece::iccChunk:
                    // One bad chunk spoils the whole profile, and later good chunks cannot repair
                    // it.
                    if (! iccBroken)
                        addIccChunk (marker.data, marker.size);

                    break;

                case Piece::none:
                    break;
            }
        }

        Pieces finish()
        {
            if (! iccBroken)
            {
                for (const auto& chunk : chunks)
                {
                    // An empty slot is a chunk that never came. With chunks 1 and 3 of 3, chunk 1
                    // is already appended when slot 2 turns out empty, so the reset throws it
                    // away: the result is a full profile or none.
                    if (chunk.getSize() == 0)
                    {
                        pieces.icc.reset();
                        break;
                    }

                    pieces.icc.append (chunk.getData(), chunk.getSize());
                }
            }

            // Moves the result out, so a collector can be finished only once.
            return std::move (pieces);
        }

    private:
        void addIccChunk (const std::uint8_t* bytes, std::size_t size)
        {
            // The two numbering bytes follow the 12-byte name. pieceOf has already checked that
            // all 14 header bytes are there.
            const int sequence = bytes[12], count = bytes[13];

            // Each chunk must state the same non-zero total, and its number must lie between 1 and
            // that total.
            if (count == 0 || (expected != 0 && count != expected) || sequence < 1 || sequence > count)
            {
                iccBroken = true;
                return;
            }

            expected = count;
            chunks.resize ((std::size_t) count);
            // Chunks may arrive in any order; each goes to the slot of its number, and finish()
            // joins them by slot.
            auto& chunk = chunks[(std::size_t) sequence - 1];

            // A second chunk with the same number makes the order ambiguous, so the profile is
            // given up.
            if (chunk.getSize() > 0)
            {
                iccBroken = true;
                return;
            }

            chunk.replaceAll (bytes + iccHeaderBytes, size - iccHeaderBytes);
        }

        Pieces pieces;
        bool hasExif = false, hasXmp = false;
        std::vector<juce::MemoryBlock> chunks;
        int expected = 0;
        bool iccBroken = false;
    };

    std::uint32_t bigEndian32 (const std::uint8_t* p) noexcept
    {
        // The bytes are widened to unsigned before shifting, since a first byte of 0x80 or more
        // would overflow a signed int.
        return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3];
    }

    constexpr int app13 = 0xed;
    constexpr char photoshopName[] = "Photoshop 3.0";              // with its zero: 14 bytes
    constexpr std::uint16_t thumbnailResources[] = { 0x0409, 0x040c };

    std::uint16_t bigEndian16 (const std::uint8_t* p) noexcept
    {
        return (std::uint16_t) ((p[0] << 8) | p[1]);
    }

    /** An APP13 block of image resources without the thumbnail resources (a small JPEG of the
        photo that some browsers show). The resources are walked with every length checked; a
        block that does not parse to its end, or holds no thumbnail, is kept as it is.
    */
    juce::var withoutPhotoshopThumbnails (const JpegMarkers::Marker& payload)
    {
        const auto* bytes = payload.data;
        const std::size_t size = payload.size;
        // The caller has matched this name, so the payload is at least that long and the walk
        // starts right behind it.
        juce::MemoryBlock kept (bytes, sizeof (photoshopName));
        std::size_t at = sizeof (photoshopName);

        while (at < size)
        {
            // "8BIM", the id, a name (a length byte and the text, padded to an even size), the
            // data's length, the data (padded to an even size).
            if (size - at < 7 || std::memcmp (bytes + at, "8BIM", 4) != 0)
                return *payload.value;

            const std::uint16_t id = bigEndian16 (bytes + at + 4);
            // Counts the length byte and rounds up to even: an empty name takes 2 bytes, a name of
            // 3 takes 4 and a name of 4 takes 6.
            const std::size_t nameBytes = ((std::size_t) bytes[at + 6] + 2) & ~(std::size_t) 1;
            const std::size_t lengthAt = at + 6 + nameBytes;

            if (lengthAt > size || size - lengthAt < 4)
                return *payload.value;

            const std::size_t dataBytes = bigEndian32 (bytes + lengthAt);
            const std::size_t end = lengthAt + 4 + ((dataBytes + 1) & ~(std::size_t) 1);

            // One byte past the end is allowed because the last resource may lack its padding
            // byte. With 5 data bytes end counts 6, and the clamp below brings it back to the
            // payload's size.
            if (dataBytes > size || end > size + 1)
                return *payload.value;

            const std::size_t blockEnd = std::min (end, size);

            if (std::find (std::begin (thumbnailResources), std::end (thumbnailResources), id) == std::end (thumbnailResources))
                kept.append (bytes + at, blockEnd - at);

            at = blockEnd;
        }

        // An equal size means that no resource was left out, so the stored value is returned and
        // its payload stays shared.
        if (kept.getSize() == size)
            return *payload.value;

        return JpegMarkers::payloadValue (kept.getData(), kept.getSize());
    }

    bool isPictureExtension (const JpegMarkers::Marker& marker) noexcept
    {
        // APP2 also carries ICC chunks, so the name must decide. An MPF block locates further
        // pictures by offsets in the opened file, which do not hold in a newly written one.
        return marker.code == app2 && (startsWith (marker, "MPF\0", 4) || startsWith (marker, "FPXR\0", 5));
    }
}

Piece pieceOf (int code, const void* payload, std::size_t numBytes) noexcept
{
    const auto begins = [payload, numBytes] (const void* prefix, std::size_t bytes)
    {
        return numBytes >= bytes && std::memcmp (payload, prefix, bytes) == 0;
    };

    if (code == app1 && begins (exifName, exifHeaderBytes))
        return Piece::exif;

    if (code == app1 && begins (xmpName, xmpHeaderBytes))
        return Piece::xmp;

    // Asks for the full 14 bytes and not just the name, because addIccChunk reads the two
    // numbering bytes without a check of its own.
    if (code == app2 && numBytes >= iccHeaderBytes && begins (iccName, sizeof (iccName)))
        return Piece::iccChunk;

    return Piece::none;
}

Pieces pieces (const juce::NamedValueSet& properties)
{
    PieceCollector collector;
    // Returning true keeps the walk going to the last marker, which is needed because ICC chunks
    // may be spread over the list.
    JpegMarkers::forEach (properties, [&] (const JpegMarkers::Marker& marker) { collector.add (marker); return true; });
    return collector.finish();
}

juce::MemoryBlock iccProfile (const juce::NamedValueSet& properties)
{
    // Gathers all the pieces and keeps one, as exifTiff and xmpPacket do; code that needs several
    // should call pieces() once.
    return pieces (properties).icc;
}

bool isRgbProfile (const juce::MemoryBlock& profile) noexcept
{
    if (profile.getSize() < iccMinimumBytes)
        return false;

    const auto* bytes = static_cast<const std::uint8_t*> (profile.getData());

    // An ICC header starts with the profile's own length, so a cut or padded profile fails here.
    // The colour space stands at byte 16 and the signature "acsp" at byte 36.
    return bigEndian32 (bytes) == profile.getSize()
            && std::memcmp (bytes + 16, "RGB ", 4) == 0
            && std::memcmp (bytes + 36, "acsp", 4) == 0;
}

juce::MemoryBlock exifTiff (const juce::NamedValueSet& properties)
{
    return pieces (properties).exif;
}

juce::MemoryBlock xmpPacket (const juce::NamedValueSet& properties)
{
    return pieces (properties).xmp;
}

void addIccProfile (juce::NamedValueSet& properties, const void* profile, std::size_t numBytes)
{
    if (profile == nullptr || numBytes == 0)
        return;

    // Rounds up: one byte more than iccChunkBytes gives two chunks, the second holding a single
    // byte.
    const auto numChunks = (numBytes + iccChunkBytes - 1) / iccChunkBytes;

    // A profile that is too long is left out whole, since part of one would be useless. The limit
    // must stay within 255, as number and count are one byte each.
    if (numChunks > (std::size_t) maxIccChunks)
        return;

    for (std::size_t i = 0; i < numChunks; ++i)
    {
        const auto start = i * iccChunkBytes;
        const auto bytes = std::min (iccChunkBytes, numBytes - start);

        juce::MemoryBlock payload (iccName, sizeof (iccName));
        // Numbering starts at 1 and each chunk repeats the total, which is what addIccChunk
        // expects when the profile is read back.
        const std::uint8_t numbering[] = { (std::uint8_t) (i + 1), (std::uint8_t) numChunks };
        payload.append (numbering, 2);
        payload.append (static_cast<const std::uint8_t*> (profile) + start, bytes);
        appendMarker (properties, app2, payload.getData(), payload.getSize());
    }
}

void addExifTiff (juce::NamedValueSet& properties, const void* tiff, std::size_t numBytes)
{
    appendWithPrefix (properties, exifName, exifHeaderBytes, tiff, numBytes);
}

void addXmpPacket (juce::NamedValueSet& properties, const void* packet, std::size_t numBytes)
{
    if (packet == nullptr || numBytes == 0)
        return;

    const auto whole = withoutExtensionPointer (packet, numBytes);
    // If the packet was dropped, whole is empty and appendWithPrefix adds nothing.
    appendWithPrefix (properties, xmpName, xmpHeaderBytes, whole.getData(), whole.getSize());
}

juce::NamedValueSet forSavedPicture (const juce::NamedValueSet& properties, int width, int height,
                                     const std::function<juce::MemoryBlock()>& makeThumbnail)
{
    juce::NamedValueSet result;

    for (const auto& entry : properties)
    {
        const auto name = entry.name.toString();

        // The marker entries are held back because some may be dropped below; appendMarker then
        // numbers the survivors from 1 again.
        if (name != "markerCount" && ! name.startsWith ("Marker"))
            result.set (entry.name, entry.value);
    }

    juce::MemoryBlock thumbnail;
    bool thumbnailMade = false;

    // Markers the save leaves as they are share their payloads with the opened picture's.
    JpegMarkers::forEach (properties, [&] (const JpegMarkers::Marker& marker)
    {
        const auto unchanged = [&] { return marker.value != nullptr ? *marker.value : JpegMarkers::payloadValue (nullptr, 0); };

        // Returning true without appending drops this marker and goes on to the next.
        if (isPictureExtension (marker))
            return true;

        if (marker.code == app13 && startsWith (marker, photoshopName, sizeof (photoshopName)))
        {
            appendMarker (result, marker.code, withoutPhotoshopThumbnails (marker));
            return true;
        }

        // Everything but Exif passes through in its old order, ICC chunks and XMP included.
        if (marker.code != app1 || ! startsWith (marker, exifName, exifHeaderBytes))
        {
            appendMarker (result, marker.code, unchanged());
            return true;
        }

        // The thumbnail is made only when an Exif block already has one, and at most once even if
        // several do. Without a callback the rewrite gets an empty block.
        if (! thumbnailMade && makeThumbnail != nullptr && ExifRewrite::hasThumbnail (marker.data, marker.size))
        {
            thumbnail = makeThumbnail();
            thumbnailMade = true;
        }

        const auto rewritten = ExifRewrite::forSavedPicture (marker.data, marker.size, width, height, thumbnail);

        // An empty rewrite means that the Exif block is left out of the saved picture.
        if (rewritten.getSize() > 0)
            appendMarker (result, marker.code, rewritten.getData(), rewritten.getSize());

        return true;
    });

    // Runs after the walk because it edits the XMP among the finished markers of result; the
    // opened picture's properties stay as they were.
    XmpOrientation::makeUprightInProperties (result);
    return result;
}
}
