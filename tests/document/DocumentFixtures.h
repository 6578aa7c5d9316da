#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"
#include "support/ExifFixtures.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

/** Small picture files made on the spot for the document tests. */
namespace DocumentFixtures
{
    using Bytes = std::vector<std::uint8_t>;

    /** Packed colours of the four quadrants of quadrants(): top-left red, top-right green,
        bottom-left blue, bottom-right white (all opaque).
    */
    constexpr std::uint32_t red = 0x0000ffffu, green = 0x00ff00ffu, blue = 0xff0000ffu, white = 0xffffffffu;

    /** A width x height picture of four flat quadrants (see the colours above). */
    KwRef<KwImageRgbaBytes> quadrants (int width, int height);

    /** The colour at the centre of the quadrant (qx, qy) of a picture, 0 or 1 each. */
    std::uint32_t quadrantColour (const KwImageRgbaBytes& picture, int qx, int qy);

    /** True when two packed colours differ by at most tolerance in every channel. */
    bool near (std::uint32_t a, std::uint32_t b, int tolerance = 24);

    using ExifFixtures::exifPayload;
    using ExifFixtures::jpegMarkers;

    /** Writes picture as a JPEG file with the given extra properties (markers, resX / resY). */
    bool writeJpeg (const KwImageRgbaBytes& picture, const juce::NamedValueSet& properties, const juce::File& file);

    /** Writes a small CMYK JPEG (Adobe inverted inks) of flat cyan. */
    bool writeCmykJpeg (const juce::File& file, int width, int height);

    /** How writeTiff writes. */
    struct TiffOptions
    {
        int bitsPerSample = 8;        ///< 8 or 16
        bool lzw = false;
        bool alpha = false;           ///< RGBA with unassociated alpha (alpha 128 in the right half)
        float resolution = 0.0f;      ///< written as X and Y resolution unless 0
    };

    /** Writes quadrants (width, height) as an RGB(A) TIFF file. */
    bool writeTiff (const juce::File& file, int width, int height, const TiffOptions& options);

    /** Hostile files: a PNG whose header claims 100,000 x 100,000 pixels, a JPEG whose frame
        claims 60,000 x 60,000, and a TIFF whose header claims 100,000 x 100,000, each with a
        few bytes of data.
    */
    Bytes pngBomb();
    Bytes jpegBomb();

    /** An 8-bit RGB PNG whose header claims width x height pixels over a few kilobytes of data. */
    Bytes pngClaiming (std::uint32_t width, std::uint32_t height);

    /** A JPEG of 16 x 16 pixels whose frame header claims width x height, after comments holding
        at least metadataBytes bytes (0: none).
    */
    Bytes jpegClaiming (std::uint16_t width, std::uint16_t height, std::size_t metadataBytes = 0);

    /** A TIFF whose header claims side x side 8-bit RGB pixels over 16 bytes of data. */
    Bytes tiffBomb (std::uint32_t side = 100000);

    /** Writes bytes to a file. */
    bool writeBytes (const juce::File& file, const Bytes& bytes);
}
