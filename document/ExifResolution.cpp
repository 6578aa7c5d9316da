#include "document/ExifResolution.h"

#include "imaging/formats/ExifOrientation.h"

#include <cstdint>
#include <cstring>

namespace
{
    constexpr std::size_t exifHeaderBytes = 6;
    constexpr int typeShort = 3;
    constexpr int typeRational = 5;
    constexpr std::uint32_t unitNone = 1, unitCentimetre = 3;
    constexpr double centimetresPerInch = 2.54;

    struct Reader
    {
        const std::uint8_t* data;
        std::size_t size;
        bool bigEndian;

        bool has (std::size_t offset, std::size_t bytes) const noexcept { return offset <= size && bytes <= size - offset; }

        std::uint32_t get (std::size_t offset, int bytes) const noexcept
        {
            std::uint32_t v = 0;
            for (int i = 0; i < bytes; ++i)
                v |= (std::uint32_t) data[offset + (std::size_t) (bigEndian ? bytes - 1 - i : i)] << (8 * i);
            return v;
        }
    };
}

namespace ExifResolution
{
Values readFromPayload (const void* payload, std::size_t numBytes) noexcept
{
    Values values;

    if (payload == nullptr || numBytes < exifHeaderBytes + 8 || std::memcmp (payload, "Exif\0\0", exifHeaderBytes) != 0)
        return values;

    const auto* tiff = static_cast<const std::uint8_t*> (payload) + exifHeaderBytes;
    Reader r { tiff, numBytes - exifHeaderBytes, false };

    if (tiff[0] == 'M' && tiff[1] == 'M')
        r.bigEndian = true;
    else if (! (tiff[0] == 'I' && tiff[1] == 'I'))
        return values;

    if (r.get (2, 2) != 42)
        return values;

    const std::size_t ifd = r.get (4, 4);

    if (ifd < 8 || ! r.has (ifd, 2))
        return values;

    const std::size_t count = r.get (ifd, 2);
    std::uint32_t unit = 2;   // inches when the tag is missing

    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t entry = ifd + 2 + i * 12;

        if (! r.has (entry, 12))
            break;

        const auto tag = r.get (entry, 2);

        if (tag == 0x0128)
        {
            if (r.get (entry + 2, 2) == typeShort && r.get (entry + 4, 4) >= 1)
                unit = r.get (entry + 8, 2);

            continue;
        }

        if ((tag != 0x011a && tag != 0x011b) || r.get (entry + 2, 2) != typeRational || r.get (entry + 4, 4) < 1)
            continue;

        const std::size_t valueOffset = r.get (entry + 8, 4);

        if (! r.has (valueOffset, 8))
            continue;

        const auto numerator = r.get (valueOffset, 4);
        const auto denominator = r.get (valueOffset + 4, 4);

        if (numerator == 0 || denominator == 0)
            continue;

        (tag == 0x011a ? values.x : values.y) = (double) numerator / (double) denominator;
    }

    // Dots per centimetre become dots per inch, as the JPEG density's are; values without a unit
    // (a pixel aspect only) say nothing about the resolution.
    if (unit == unitCentimetre)
    {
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
