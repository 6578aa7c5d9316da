#include "imaging/formats/ExifOrientation.h"

#include "imaging/formats/JpegMarkers.h"
#include "imaging/pixels/ImageTransforms.h"

#include <cstdint>
#include <cstring>

namespace
{
    constexpr std::size_t exifHeaderBytes = 6;     // "Exif\0\0"
    constexpr std::uint16_t orientationTag = 0x0112;
    constexpr std::uint16_t typeShort = 3;
    constexpr int app1 = 0xe1;

    struct TiffView
    {
        std::uint8_t* data = nullptr;   // the TIFF header
        std::size_t size = 0;
        bool bigEndian = false;

        bool has (std::size_t offset, std::size_t bytes) const noexcept
        {
            return offset <= size && bytes <= size - offset;
        }

        std::uint16_t read16 (std::size_t offset) const noexcept
        {
            const auto* p = data + offset;
            return bigEndian ? (std::uint16_t) ((p[0] << 8) | p[1]) : (std::uint16_t) ((p[1] << 8) | p[0]);
        }

        std::uint32_t read32 (std::size_t offset) const noexcept
        {
            const auto* p = data + offset;
            return bigEndian ? ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3]
                             : ((std::uint32_t) p[3] << 24) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[1] << 8) | p[0];
        }

        void write16 (std::size_t offset, std::uint16_t value) const noexcept
        {
            auto* p = data + offset;
            p[bigEndian ? 0 : 1] = (std::uint8_t) (value >> 8);
            p[bigEndian ? 1 : 0] = (std::uint8_t) (value & 0xff);
        }
    };

    /** The byte offset (from the TIFF header) of the orientation entry's value, or 0. */
    std::size_t findOrientationValue (const void* payload, std::size_t numBytes, TiffView& tiff) noexcept
    {
        if (payload == nullptr || numBytes < exifHeaderBytes + 8
             || std::memcmp (payload, "Exif\0\0", exifHeaderBytes) != 0)
            return 0;

        tiff.data = const_cast<std::uint8_t*> (static_cast<const std::uint8_t*> (payload)) + exifHeaderBytes;
        tiff.size = numBytes - exifHeaderBytes;

        if (tiff.data[0] == 'I' && tiff.data[1] == 'I')
            tiff.bigEndian = false;
        else if (tiff.data[0] == 'M' && tiff.data[1] == 'M')
            tiff.bigEndian = true;
        else
            return 0;

        if (tiff.read16 (2) != 42)
            return 0;

        const std::size_t ifd = tiff.read32 (4);

        if (ifd < 8 || ! tiff.has (ifd, 2))
            return 0;

        const std::size_t count = tiff.read16 (ifd);

        for (std::size_t i = 0; i < count; ++i)
        {
            const std::size_t entry = ifd + 2 + i * 12;

            if (! tiff.has (entry, 12))
                return 0;

            if (tiff.read16 (entry) == orientationTag)
                return tiff.read16 (entry + 2) == typeShort && tiff.read32 (entry + 4) >= 1 ? entry + 8 : 0;
        }

        return 0;
    }
}

namespace ExifOrientation
{
    int readFromPayload (const void* payload, std::size_t numBytes) noexcept
    {
        TiffView tiff;
        const auto valueOffset = findOrientationValue (payload, numBytes, tiff);

        if (valueOffset == 0)
            return 0;

        const int value = tiff.read16 (valueOffset);
        return value >= 1 && value <= 8 ? value : 0;
    }

    bool resetInPayload (void* payload, std::size_t numBytes) noexcept
    {
        TiffView tiff;
        const auto valueOffset = findOrientationValue (payload, numBytes, tiff);

        if (valueOffset == 0)
            return false;

        tiff.write16 (valueOffset, 1);
        return true;
    }

    juce::MemoryBlock firstExifPayload (const juce::NamedValueSet& properties)
    {
        const int count = JpegMarkers::getCount (properties);

        for (int k = 1; k <= count; ++k)
        {
            if (! properties.contains (JpegMarkers::codeKey (k)))
                break;

            if ((int) properties.getWithDefault (JpegMarkers::codeKey (k), 0) != app1)
                continue;

            auto payload = JpegMarkers::getPayload (properties, k);

            if (payload.getSize() >= exifHeaderBytes && std::memcmp (payload.getData(), "Exif\0\0", exifHeaderBytes) == 0)
                return payload;
        }

        return {};
    }

    int readFromProperties (const juce::NamedValueSet& properties)
    {
        const auto payload = firstExifPayload (properties);
        return readFromPayload (payload.getData(), payload.getSize());
    }

    bool resetInProperties (juce::NamedValueSet& properties)
    {
        const int count = JpegMarkers::getCount (properties);
        bool changed = false;

        for (int k = 1; k <= count; ++k)
        {
            if (! properties.contains (JpegMarkers::codeKey (k)))
                break;

            if ((int) properties.getWithDefault (JpegMarkers::codeKey (k), 0) != app1)
                continue;

            auto payload = JpegMarkers::getPayload (properties, k);

            if (resetInPayload (payload.getData(), payload.getSize()))
            {
                JpegMarkers::setPayload (properties, k, payload.getData(), payload.getSize());
                changed = true;
            }
        }

        return changed;
    }

    KwRef<KwImageRgbaBytes> turnUpright (KwRef<KwImageRgbaBytes> picture, int orientation)
    {
        if (picture == nullptr)
            return picture;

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
