/*
 * Locates the orientation entry in Exif payloads, reads or rewrites it, and applies an orientation
 * to decoded pictures. Reading and resetting both rely on findOrientation, so they accept the same
 * entries. Over a property set, reading uses the first Exif block only, while resetting visits
 * them all. turnUpright does not touch the tag, so a caller that turns a picture must reset the
 * kept markers separately.
 */
#include "imaging/formats/ExifOrientation.h"

#include "imaging/formats/JpegMarkers.h"
#include "imaging/formats/TiffStructure.h"
#include "imaging/pixels/ImageTransforms.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
    constexpr std::size_t exifHeaderBytes = 6;     // "Exif\0\0"
    constexpr std::uint16_t orientationTag = 0x0112;
    constexpr int app1 = 0xe1;

    /** The orientation entry of an APP1 payload's first IFD, with the structure read. */
    const TiffStructure::Entry* findOrientation (const void* payload, std::size_t numBytes, TiffStructure& tiff,
                                                 TiffStructure::Directory& first)
    {
        // The 8 bytes after the Exif header are the smallest TIFF header, so a payload under 14
        // bytes is rejected before any of it is compared.
        if (payload == nullptr || numBytes < exifHeaderBytes + 8
             || std::memcmp (payload, "Exif\0\0", exifHeaderBytes) != 0)
            return nullptr;

        // TIFF offsets count from the byte after the Exif header, hence the shifted start. The
        // const_cast only satisfies the constructor: the reading path writes nothing, and
        // resetInPayload passes bytes that are writable anyway.
        tiff = TiffStructure (const_cast<std::uint8_t*> (static_cast<const std::uint8_t*> (payload)) + exifHeaderBytes,
                              numBytes - exifHeaderBytes);

        if (! tiff.isValid() || ! tiff.readDirectory (tiff.firstDirectoryOffset(), first))
            return nullptr;

        // The standard's SHORT, or a LONG or a signed form as some writers store it: all are read
        // alike. Whatever entry is found here, resetInPayload can say 1 in it.
        const auto* entry = first.find (orientationTag);
        const bool integer = entry != nullptr
                              && (entry->type == TiffStructure::shortType || entry->type == TiffStructure::longType
                                   || entry->type == TiffStructure::sshortType || entry->type == TiffStructure::slongType);
        return integer && entry->count >= 1 && entry->valueInside ? entry : nullptr;
    }
}

namespace ExifOrientation
{
    int readFromPayload (const void* payload, std::size_t numBytes) noexcept
    {
        // An empty structure that findOrientation replaces once the payload has passed its first
        // checks.
        TiffStructure tiff (nullptr, 0);
        TiffStructure::Directory first;
        const auto* entry = findOrientation (payload, numBytes, tiff, first);

        std::uint32_t value = 0;

        if (entry == nullptr || ! tiff.readInteger (*entry, 0, value))
            return 0;

        // Values outside the range fold into 0, the same answer as a missing tag.
        return value >= 1 && value <= 8 ? (int) value : 0;
    }

    bool resetInPayload (void* payload, std::size_t numBytes) noexcept
    {
        TiffStructure tiff (nullptr, 0);
        TiffStructure::Directory first;
        const auto* entry = findOrientation (payload, numBytes, tiff, first);

        if (entry == nullptr)
            return false;

        const bool wide = entry->type == TiffStructure::longType || entry->type == TiffStructure::slongType;

        // A value stored outside the entry (more than one value) may lie anywhere, over the TIFF
        // header or another entry (a hostile offset): the entry becomes one value held inside
        // itself, so the rewrite touches no byte but its own.
        if (entry->valueBytes > 4)
        {
            tiff.write32 (entry->entryOffset + 4, 1);
            // Clears the old offset. A SHORT fills only the first two of these four bytes, so part
            // of the offset would otherwise remain behind it. Three SHORTs, for example, take 6
            // bytes and come through here.
            tiff.write32 (entry->entryOffset + 8, 0);
        }

        // The width must match the type: a SHORT sits in the first two bytes of the field in
        // either byte order, so a big-endian 32-bit 1 would read back as 0.
        if (wide)
            tiff.write32 (entry->entryOffset + 8, 1);
        else
            tiff.write16 (entry->entryOffset + 8, 1);

        return true;
    }

    namespace
    {
        bool isExifBlock (const JpegMarkers::Marker& marker) noexcept
        {
            return marker.code == app1 && marker.size >= exifHeaderBytes && std::memcmp (marker.data, "Exif\0\0", exifHeaderBytes) == 0;
        }
    }

    juce::MemoryBlock firstExifPayload (const juce::NamedValueSet& properties)
    {
        juce::MemoryBlock found;

        JpegMarkers::forEach (properties, [&] (const JpegMarkers::Marker& marker)
        {
            if (! isExifBlock (marker))
                return true;

            found.replaceAll (marker.data, marker.size);
            // Returning false ends the walk, so later Exif blocks are not considered even if this
            // one has no orientation.
            return false;
        });

        return found;
    }

    int readFromProperties (const juce::NamedValueSet& properties)
    {
        const auto payload = firstExifPayload (properties);
        return readFromPayload (payload.getData(), payload.getSize());
    }

    bool resetInProperties (juce::NamedValueSet& properties)
    {
        // Rewritten payloads are collected first and stored after the walk, so the properties are
        // not modified while forEach is going through them.
        std::vector<std::pair<int, juce::MemoryBlock>> changed;

        JpegMarkers::forEach (properties, [&] (const JpegMarkers::Marker& marker)
        {
            if (isExifBlock (marker))
            {
                juce::MemoryBlock payload (marker.data, marker.size);

                if (resetInPayload (payload.getData(), payload.getSize()))
                    changed.emplace_back (marker.index, std::move (payload));
            }

            return true;
        });

        for (const auto& [k, payload] : changed)
            JpegMarkers::setPayload (properties, k, payload.getData(), payload.getSize());

        return ! changed.empty();
    }

    KwRef<KwImageRgbaBytes> turnUpright (KwRef<KwImageRgbaBytes> picture, int orientation)
    {
        if (picture == nullptr)
            return picture;

        // Orientations 5 and 7 are a mirror followed by a quarter turn, and the order matters. For
        // 5, the rows ab / cd mirror to ba / dc, and the anticlockwise turn gives ac / bd, the
        // transpose. The mirror has by then changed the caller's picture, even if the turn yields
        // no new one.
        switch (orientation)
        {
            case 2: picture->flip (true); return picture;
            case 3: return rotated180 (*picture);
            case 4: picture->flip (false); return picture;
            case 5: picture->flip (true); return rotated90Anticlockwise (*picture);
            case 6: return rotated90Clockwise (*picture);
            case 7: picture->flip (true); return rotated90Clockwise (*picture);
            case 8: return rotated90Anticlockwise (*picture);
            default: return picture;
        }
    }
}
