/*
 * Finds the resolution tags in the first directory of an Exif block and converts them to dots per
 * inch. The values are gathered raw in one pass over the entries, and the unit is applied
 * afterwards.
 */
#include "document/ExifResolution.h"

#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/TiffStructure.h"

#include <cstdint>
#include <cstring>

namespace
{
    constexpr std::size_t exifHeaderBytes = 6;
    constexpr std::uint32_t unitNone = 1, unitCentimetre = 3;
    constexpr double centimetresPerInch = 2.54;
    constexpr std::uint16_t xResolutionTag = 0x011a, yResolutionTag = 0x011b, resolutionUnitTag = 0x0128;
}

namespace ExifResolution
{
Values readFromPayload (const void* payload, std::size_t numBytes) noexcept
{
    Values values;

    // At least 14 bytes are needed: the 6-byte Exif header and the 8-byte TIFF header. The length
    // is tested before memcmp so that it cannot read past a short payload.
    if (payload == nullptr || numBytes < exifHeaderBytes + 8 || std::memcmp (payload, "Exif\0\0", exifHeaderBytes) != 0)
        return values;

    // TIFF offsets count from the TIFF header, so the structure starts after the Exif prefix.
    TiffStructure tiff (const_cast<std::uint8_t*> (static_cast<const std::uint8_t*> (payload)) + exifHeaderBytes,
                        numBytes - exifHeaderBytes);
    TiffStructure::Directory first;

    if (! tiff.isValid() || ! tiff.readDirectory (tiff.firstDirectoryOffset(), first))
        return values;

    std::uint32_t unit = 2;   // inches when the tag is missing

    for (const auto& e : first.entries)
    {
        if (e.tag == resolutionUnitTag)
        {
            // A single SHORT fits in the entry's value field, 8 bytes in, so it is read in place.
            if (e.type == TiffStructure::shortType && e.count >= 1)
                unit = tiff.read16 (e.entryOffset + 8);

            continue;
        }

        if ((e.tag != xResolutionTag && e.tag != yResolutionTag) || e.type != TiffStructure::rationalType || e.count < 1)
            continue;

        // A RATIONAL takes 8 bytes and cannot fit in the 4-byte field, which holds its offset
        // instead.
        const std::size_t valueOffset = tiff.read32 (e.entryOffset + 8);

        if (! tiff.has (valueOffset, 8))
            continue;

        const auto numerator = tiff.read32 (valueOffset);
        const auto denominator = tiff.read32 (valueOffset + 4);

        // A zero in either half leaves the value as it was and avoids dividing by zero.
        if (numerator == 0 || denominator == 0)
            continue;

        (e.tag == xResolutionTag ? values.x : values.y) = (double) numerator / (double) denominator;
    }

    // Dots per centimetre become dots per inch, as the JPEG density's are; values without a unit
    // (a pixel aspect only) say nothing about the resolution.
    if (unit == unitCentimetre)
    {
        // 118/1 per centimetre becomes 118 * 2.54 = 299.72; a missing value stays 0.
        values.x *= centimetresPerInch;
        values.y *= centimetresPerInch;
    }
    else if (unit == unitNone)
    {
        values = {};
    }

    return values;
}

Values readFromProperties (const juce::NamedValueSet& properties)
{
    const auto payload = ExifOrientation::firstExifPayload (properties);
    return readFromPayload (payload.getData(), payload.getSize());
}
}
