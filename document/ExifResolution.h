#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** The main image's resolution in a JPEG's Exif block.

    Reads XResolution (0x011A) and YResolution (0x011B), RATIONAL values of the first IFD (the
    main image, never the thumbnail's IFD), from an APP1 payload "Exif\0\0" + TIFF structure in
    either byte order, every offset checked against the payload. The ResolutionUnit (0x0128) of
    the same IFD decides what they mean: inches (2, also when the tag is missing or holds an
    unknown value) are taken as they are, centimetres (3) are turned into dots per inch (times
    2.54, as the JPEG density's dots per centimetre are; the fraction is kept), and "no unit" (1)
    gives no resolution.
*/
namespace ExifResolution
{
    /** What the Exif block says, in dots per inch; a value is 0 when that tag is missing or
        unusable. */
    struct Values
    {
        double x = 0.0;
        double y = 0.0;
    };

    /** The resolution tags of one APP1 payload; both 0 for anything that is not a good Exif block. */
    Values readFromPayload (const void* payload, std::size_t numBytes) noexcept;

    /** The resolution of the first kept APP1 Exif marker of a decoded JPEG's properties. */
    Values readFromProperties (const juce::NamedValueSet& properties);
}
