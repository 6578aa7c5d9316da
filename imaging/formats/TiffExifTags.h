#pragma once

#include <juce_core/juce_core.h>

#include <tiffio.h>

#include <cstdint>
#include <vector>

/** An Exif block's tags in a TIFF file written with libtiff.

    A TIFF file has a place for everything an Exif block holds: the descriptive tags of its first
    IFD (ImageDescription, Make, Model, Software, DateTime, Artist, Copyright) and its
    ResolutionUnit are TIFF tags of the image's own directory, and its Exif and GPS IFDs become
    the file's Exif and GPS directories (tags 34665 and 34853), the Exif one pointing at the
    block's interoperability IFD as the block's does.

    The Exif, GPS and interoperability IFDs are laid out here, not by libtiff, so their values
    stay exactly as they came: every entry keeps its tag, type, count and value bytes (a RATIONAL
    its numerator and denominator), and the file is written in the block's byte order so that
    no value is converted, but for the pixel size (PixelXDimension / PixelYDimension), which the
    standard takes as SHORT or LONG and libtiff reads only as LONG: a SHORT one is written as a
    LONG of the same value. Only what cannot hold outside the block is left out: the maker's note
    (whose offsets only hold inside the block it came from), entries of an unknown type or whose
    value does not lie inside the block, a repeated tag, and values past the block's own size in
    all (entries of a hostile block pointing many times at the same bytes). Entries are written
    in the order of their tags, as the format asks.

    The block comes from outside: it is walked with every offset checked (TiffStructure).

    Thread: pure functions, and the caller's TIFF handle one thread at a time.
*/
namespace TiffExifTags
{
    /** The Exif, GPS and interoperability IFDs of a block, laid out for a TIFF file. */
    struct Directories
    {
        std::vector<std::uint8_t> bytes;   ///< to be stored at the offset given to layOut
        std::uint32_t exif = 0;            ///< the file offset of the Exif IFD; 0 when none
        std::uint32_t gps = 0;             ///< the file offset of the GPS IFD; 0 when none
    };

    /** True when the block's TIFF structure is big-endian ("MM"): the file holding its
        directories is written so.
    */
    bool isBigEndian (const juce::MemoryBlock& exifTiff) noexcept;

    /** Lays out the block's Exif IFD (with its interoperability IFD) and GPS IFD for a file
        written in the block's byte order.
        @param exifTiff  the Exif block's TIFF structure (without "Exif\0\0")
        @param base      the even file offset the bytes will be stored at
        @returns empty bytes and no offsets when the block holds no such IFD, or is no TIFF
                 structure
    */
    Directories layOut (const juce::MemoryBlock& exifTiff, std::uint32_t base);

    /** The unit of the block's first IFD's resolution: RESUNIT_CENTIMETER when its
        ResolutionUnit says centimetres, RESUNIT_INCH otherwise (as the picture's resolution is
        read: see ExifResolution).
    */
    std::uint16_t resolutionUnit (const juce::MemoryBlock& exifTiff);

    /** Sets the descriptive tags of the block's first IFD and the directory pointers on the
        image's directory.
        @returns false when libtiff refuses a pointer
    */
    bool setMainTags (TIFF* tif, const juce::MemoryBlock& exifTiff, const Directories& directories);
}
