#include "imaging/formats/PictureMetadata.h"

#include "imaging/formats/ExifRewrite.h"
#include "imaging/formats/JpegMarkers.h"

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
    constexpr int maxIccChunks = 255;

    constexpr char exifName[] = "Exif\0";                         // with the final zero: 6 bytes
    constexpr std::size_t exifHeaderBytes = 6;
    constexpr char xmpName[] = "http://ns.adobe.com/xap/1.0/";    // with its zero: 29 bytes
    constexpr std::size_t xmpHeaderBytes = sizeof (xmpName);

    constexpr std::size_t iccProfileHeaderBytes = 128;
    constexpr std::size_t iccMinimumBytes = iccProfileHeaderBytes + 4;   // the header and a tag count

    bool startsWith (const juce::MemoryBlock& block, const void* prefix, std::size_t bytes) noexcept
    {
        return block.getSize() >= bytes && std::memcmp (block.getData(), prefix, bytes) == 0;
    }

    /** Calls fn (code, payload) for each kept marker in order, stopping at the first missing one. */
    template <typename Fn>
    void forEachMarker (const juce::NamedValueSet& properties, Fn&& fn)
    {
        const int count = JpegMarkers::getCount (properties);

        for (int k = 1; k <= count; ++k)
        {
            if (! properties.contains (JpegMarkers::codeKey (k)))
                break;

            fn ((int) properties.getWithDefault (JpegMarkers::codeKey (k), 0), JpegMarkers::getPayload (properties, k));
        }
    }

    /** The payload after a prefix, of the first APP1 marker that starts with it. */
    juce::MemoryBlock firstApp1After (const juce::NamedValueSet& properties, const void* prefix, std::size_t prefixBytes)
    {
        juce::MemoryBlock found;
        bool done = false;

        forEachMarker (properties, [&] (int code, const juce::MemoryBlock& payload)
        {
            if (! done && code == app1 && startsWith (payload, prefix, prefixBytes))
            {
                found.replaceAll (static_cast<const char*> (payload.getData()) + prefixBytes, payload.getSize() - prefixBytes);
                done = true;
            }
        });

        return found;
    }

    void appendMarker (juce::NamedValueSet& properties, int code, const void* data, std::size_t numBytes)
    {
        const int k = JpegMarkers::getCount (properties) + 1;
        properties.set (JpegMarkers::codeKey (k), code);
        JpegMarkers::setPayload (properties, k, data, numBytes);
        properties.set ("markerCount", k);
    }

    void appendWithPrefix (juce::NamedValueSet& properties, const void* prefix, std::size_t prefixBytes,
                           const void* data, std::size_t numBytes)
    {
        if (data == nullptr || numBytes == 0 || numBytes > (std::size_t) JpegMarkers::maxPayloadBytes - prefixBytes)
            return;

        juce::MemoryBlock payload (prefix, prefixBytes);
        payload.append (data, numBytes);
        appendMarker (properties, app1, payload.getData(), payload.getSize());
    }

    std::uint32_t bigEndian32 (const std::uint8_t* p) noexcept
    {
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
        block that does not parse to its end is kept as it is.
    */
    juce::MemoryBlock withoutPhotoshopThumbnails (const juce::MemoryBlock& payload)
    {
        const auto* bytes = static_cast<const std::uint8_t*> (payload.getData());
        const std::size_t size = payload.getSize();
        juce::MemoryBlock kept (bytes, sizeof (photoshopName));
        std::size_t at = sizeof (photoshopName);

        while (at < size)
        {
            // "8BIM", the id, a name (a length byte and the text, padded to an even size), the
            // data's length, the data (padded to an even size).
            if (size - at < 7 || std::memcmp (bytes + at, "8BIM", 4) != 0)
                return payload;

            const std::uint16_t id = bigEndian16 (bytes + at + 4);
            const std::size_t nameBytes = ((std::size_t) bytes[at + 6] + 2) & ~(std::size_t) 1;
            const std::size_t lengthAt = at + 6 + nameBytes;

            if (lengthAt > size || size - lengthAt < 4)
                return payload;

            const std::size_t dataBytes = bigEndian32 (bytes + lengthAt);
            const std::size_t end = lengthAt + 4 + ((dataBytes + 1) & ~(std::size_t) 1);

            if (dataBytes > size || end > size + 1)
                return payload;

            const std::size_t blockEnd = std::min (end, size);

            if (std::find (std::begin (thumbnailResources), std::end (thumbnailResources), id) == std::end (thumbnailResources))
                kept.append (bytes + at, blockEnd - at);

            at = blockEnd;
        }

        return kept;
    }

    bool isPictureExtension (int code, const juce::MemoryBlock& payload) noexcept
    {
        return code == app2 && (startsWith (payload, "MPF\0", 4) || startsWith (payload, "FPXR\0", 5));
    }
}

juce::MemoryBlock iccProfile (const juce::NamedValueSet& properties)
{
    std::vector<juce::MemoryBlock> chunks;
    int expected = 0;
    bool broken = false;

    forEachMarker (properties, [&] (int code, const juce::MemoryBlock& payload)
    {
        if (broken || code != app2 || payload.getSize() < iccHeaderBytes || ! startsWith (payload, iccName, sizeof (iccName)))
            return;

        const auto* bytes = static_cast<const std::uint8_t*> (payload.getData());
        const int sequence = bytes[12], count = bytes[13];

        if (count == 0 || (expected != 0 && count != expected) || sequence < 1 || sequence > count)
        {
            broken = true;
            return;
        }

        expected = count;
        chunks.resize ((std::size_t) count);
        auto& chunk = chunks[(std::size_t) sequence - 1];

        if (chunk.getSize() > 0)
        {
            broken = true;
            return;
        }

        chunk.replaceAll (bytes + iccHeaderBytes, payload.getSize() - iccHeaderBytes);
    });

    juce::MemoryBlock profile;

    if (broken || chunks.empty())
        return profile;

    for (const auto& chunk : chunks)
    {
        if (chunk.getSize() == 0)
            return {};

        profile.append (chunk.getData(), chunk.getSize());
    }

    return profile;
}

bool isRgbProfile (const juce::MemoryBlock& profile) noexcept
{
    if (profile.getSize() < iccMinimumBytes)
        return false;

    const auto* bytes = static_cast<const std::uint8_t*> (profile.getData());

    return bigEndian32 (bytes) == profile.getSize()
            && std::memcmp (bytes + 16, "RGB ", 4) == 0
            && std::memcmp (bytes + 36, "acsp", 4) == 0;
}

juce::MemoryBlock exifTiff (const juce::NamedValueSet& properties)
{
    return firstApp1After (properties, exifName, exifHeaderBytes);
}

juce::MemoryBlock xmpPacket (const juce::NamedValueSet& properties)
{
    return firstApp1After (properties, xmpName, xmpHeaderBytes);
}

void addIccProfile (juce::NamedValueSet& properties, const void* profile, std::size_t numBytes)
{
    if (profile == nullptr || numBytes == 0)
        return;

    const auto numChunks = (numBytes + iccChunkBytes - 1) / iccChunkBytes;

    if (numChunks > (std::size_t) maxIccChunks)
        return;

    for (std::size_t i = 0; i < numChunks; ++i)
    {
        const auto start = i * iccChunkBytes;
        const auto bytes = std::min (iccChunkBytes, numBytes - start);

        juce::MemoryBlock payload (iccName, sizeof (iccName));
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
    appendWithPrefix (properties, xmpName, xmpHeaderBytes, packet, numBytes);
}

juce::NamedValueSet forSavedPicture (const juce::NamedValueSet& properties, int width, int height,
                                     const std::function<juce::MemoryBlock()>& makeThumbnail)
{
    struct Kept { int code; juce::MemoryBlock payload; };
    std::vector<Kept> kept;
    juce::MemoryBlock thumbnail;
    bool thumbnailMade = false;

    forEachMarker (properties, [&] (int code, const juce::MemoryBlock& payload)
    {
        if (isPictureExtension (code, payload))
            return;

        if (code == app13 && startsWith (payload, photoshopName, sizeof (photoshopName)))
        {
            kept.push_back ({ code, withoutPhotoshopThumbnails (payload) });
            return;
        }

        if (code != app1 || ! startsWith (payload, exifName, exifHeaderBytes))
        {
            kept.push_back ({ code, payload });
            return;
        }

        if (! thumbnailMade && makeThumbnail != nullptr && ExifRewrite::hasThumbnail (payload.getData(), payload.getSize()))
        {
            thumbnail = makeThumbnail();
            thumbnailMade = true;
        }

        auto rewritten = ExifRewrite::forSavedPicture (payload.getData(), payload.getSize(), width, height, thumbnail);

        if (rewritten.getSize() > 0)
            kept.push_back ({ code, std::move (rewritten) });
    });

    juce::NamedValueSet result;

    for (const auto& entry : properties)
    {
        const auto name = entry.name.toString();

        if (name != "markerCount" && ! name.startsWith ("Marker"))
            result.set (entry.name, entry.value);
    }

    for (const auto& marker : kept)
        appendMarker (result, marker.code, marker.payload.getData(), marker.payload.getSize());

    return result;
}
}
