#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** Reads the metadata of a written picture back with the codec libraries themselves (libpng,
    libtiff) and with an outside reader (Python's PIL), so tests check what other programs see,
    not only what our own readers take.
*/
namespace SavedMetadata
{
    /** What a PNG file holds, as libpng reads it. */
    struct Png
    {
        bool read = false;
        juce::MemoryBlock icc;          ///< png_get_iCCP
        juce::MemoryBlock exif;         ///< png_get_eXIf_1
        juce::String xmp;               ///< the iTXt "XML:com.adobe.xmp" text
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint8_t> rgba; ///< the pixels as 8-bit RGBA rows
    };

    Png readPng (const juce::File& file);

    /** What a TIFF file holds, as libtiff reads it. */
    struct Tiff
    {
        bool read = false;
        juce::MemoryBlock icc;          ///< TIFFTAG_ICCPROFILE
        juce::String xmp;               ///< TIFFTAG_XMLPACKET
        juce::String make;              ///< TIFFTAG_MAKE
        bool hasExifDirectory = false;
        std::uint32_t pixelX = 0, pixelY = 0, isoSpeed = 0;
        double exposureTime = 0.0;
        juce::String dateTaken;
    };

    Tiff readTiff (const juce::File& file);

    /** What PIL makes of a file. */
    struct Pillow
    {
        bool read = false;
        juce::String error;             ///< why it could not be read
        int width = 0, height = 0;
        juce::String mode;
        juce::MemoryBlock icc;          ///< info["icc_profile"]
        double dpiX = 0.0, dpiY = 0.0;  ///< info["dpi"]
        bool hasExif = false;           ///< info["exif"] or getexif() not empty
        bool exifParsed = false;        ///< getexif() read the Exif (or the TIFF's own tags) without an error
        std::uint32_t exifImageWidth = 0;   ///< tag 0x0100 of the first directory
        std::uint32_t exifPixelX = 0;   ///< tag 0xA002 of the Exif directory
        int exifThumbnailTags = 0;      ///< the entries of the second directory (the thumbnail's)
        int exifOrientation = 0;        ///< tag 0x0112 of the first directory (0 when absent), as viewers turn by it
        std::vector<std::uint8_t> rgba; ///< the pixels converted to RGBA
    };

    /** Runs /usr/bin/python3 with PIL over the file (scripts/setup.sh installs python3-pil). */
    Pillow readWithPillow (const juce::File& file);
}
