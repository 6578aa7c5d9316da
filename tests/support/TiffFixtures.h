#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_core/juce_core.h>

#include <cstdint>

/** TIFF files written through libtiff for the tests of the readers and the batch job. */
namespace TiffFixtures
{
    /** Writes a two-page TIFF: first (opaque) as 8-bit RGB in uncompressed tiles of 16 x 16,
        then a grey secondWidth x secondHeight page in uncompressed strips, whose data follows the
        first page's directory. With a second page of tens of megabytes it is the file whose
        small first page was refused, the whole file having been copied to read it.
        @returns false when libtiff could not write it
    */
    /** Writes a width x height 8-bit palette TIFF (a colour map of 256 entries, each index used)
        in one uncompressed strip.
        @returns false when libtiff could not write it
    */
    bool writePalette (const juce::File& file, std::uint32_t width, std::uint32_t height);

    bool writeTwoPages (const juce::File& file, const KwImageRgbaBytes& first, std::uint32_t secondWidth, std::uint32_t secondHeight);
}
