#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

/** PNG files of every kind the format allows, written through libpng, with the colours each
    pixel must decode to; and the same files damaged in the ways readers must refuse.
*/
namespace PngFixtures
{
    /** What a made PNG holds. */
    struct Kind
    {
        int colourType = 2;             ///< 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
        int bitDepth = 8;               ///< any depth the colour type allows
        bool interlaced = false;        ///< Adam7
        bool transparency = false;      ///< a tRNS chunk: a grey or RGB colour key, or alphas for half the palette
        int physUnit = -1;              ///< the pHYs chunk's unit: -1 none, 0 unknown, 1 metre
        std::uint32_t physX = 2835, physY = 5906;
        int width = 13, height = 11;    ///< odd: every Adam7 pass and every packed row ends part-way
        int compressionLevel = 6;
        std::size_t idatBytes = 8192;   ///< the largest IDAT chunk
    };

    /** The kind in a few words, for messages ("grey 4-bit, interlaced, tRNS"). */
    juce::String describe (const Kind& kind);

    /** Every colour type at every bit depth it allows, plain and interlaced, each that can hold a
        tRNS chunk also with one; and a few that hold a pHYs chunk or split their image data.
    */
    std::vector<Kind> everyKind();

    /** The file's bytes. The samples run over the depth's whole range and differ from pixel to
        pixel and from channel to channel; a 16-bit sample's low byte differs from its high byte,
        and some pixels share a colour key's high bytes but not its low ones.
    */
    juce::MemoryBlock write (const Kind& kind);

    /** The straight colours the file's pixels must decode to, row by row, packed as
        PixelColour::pack: 8 bits a channel (a 16-bit sample's nearest 8-bit value, which is its
        high byte too), opaque without alpha, a fully transparent pixel all zero.
    */
    std::vector<std::uint32_t> expectedPixels (const Kind& kind);

    /** Where a decoded picture differs from expectedPixels (kind): empty when it does not,
        else its size or the first few pixels that differ, each with the colour expected.
    */
    juce::String differences (const KwImageRgbaBytes& picture, const Kind& kind);

    /** One damaged file: what was done to it and its bytes. */
    struct Damaged
    {
        const char* what;
        juce::MemoryBlock bytes;
    };

    /** A small valid file damaged as a reader must refuse: a wrong signature byte, line endings
        converted, a wrong CRC on the header or the image data, a colour type or bit depth the
        format does not have, no image data, image data that does not inflate.
    */
    std::vector<Damaged> damagedFiles();
}
