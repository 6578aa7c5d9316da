#pragma once

#include <juce_core/juce_core.h>

#include <tiffio.h>

#include <cstdint>

/** An Exif block's tags in a TIFF file written with libtiff.

    A TIFF file has a place for everything an Exif block holds: the descriptive tags of its first
    IFD (ImageDescription, Make, Model, Software, DateTime, Artist, Copyright) are TIFF tags of
    the image's own directory, and its Exif and GPS IFDs become the file's Exif and GPS
    directories (tags 34665 and 34853). Each entry is handed to libtiff as the field libtiff knows
    for its tag wants it (numbers converted, rationals through libtiff's own conversion); entries
    libtiff does not know, pointers to further directories (the interoperability IFD) and the
    maker's note (whose offsets only hold inside the block it came from) are left out.

    The block comes from outside: it is walked with every offset checked (TiffStructure).

    Thread: the caller's TIFF handle, one thread at a time.
*/
namespace TiffExifTags
{
    /** Where the directories written by writeDirectories() lie (0: not written). */
    struct Offsets
    {
        std::uint64_t exif = 0;
        std::uint64_t gps = 0;
    };

    /** Writes the block's Exif and GPS IFDs as custom directories of tif. Call before the
        image's directory is set up: it leaves tif with a fresh image directory.
        @param tif       a TIFF handle open for writing, before any image field is set
        @param exifTiff  the Exif block's TIFF structure (without "Exif\0\0")
        @returns the offsets to set in the image's directory (setMainTags does)
    */
    Offsets writeDirectories (TIFF* tif, const juce::MemoryBlock& exifTiff);

    /** Sets the descriptive tags of the block's first IFD and the directory pointers on the
        image's directory.
        @returns false when libtiff refuses a pointer
    */
    bool setMainTags (TIFF* tif, const juce::MemoryBlock& exifTiff, const Offsets& offsets);
}
