#pragma once

#include "imaging/formats/TruncationRule.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/PixelLimits.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/** TIFF pictures through libtiff.

    Reading takes width (tag 256), height (257), XResolution (282) and YResolution (283) (in
    dots per inch: a ResolutionUnit (296) of centimetres turns them into inches) and
    decodes every kind libtiff's RGBA interface knows (palette, grey, 8/16-bit, LZW, deflate,
    JPEG, LogLuv, fax ...) into a straight-alpha picture (libtiff hands colours multiplied by
    alpha; they are divided back).

    What a file may cost is bounded by what it holds, not by what its header claims; these are
    checked before the picture is allocated:
    - the size, in 64 bits, against the shared pixel cap, or a smaller cap of the caller's (a
      reader under a tight memory limit); a picture past it is refused as too large (tooLarge);
    - every strip or tile must lie inside the file, and an uncompressed one must hold all the
      bytes of its rows;
    - a compressed file claiming more than 1,024 pixels a file byte (far beyond photographs;
      blank pages squeezed hard, and crafted headers) is decoded once, a row or a tile at a
      time, to prove it holds what it claims; a picture whose data decodes opens up to the
      cap, however few bytes it takes (a bilevel drawing with fax coding may hold over a
      thousand pixels a byte).
    A strip or tile that fails to decode (an unknown compression, damaged data) refuses the whole
    file, as the PNG and JPEG readers refuse damaged data; libtiff's errors are caught for each
    file. A file cut short is held to the truncation rule (TruncationRule): a file of strips in
    one plane, stored top row first, keeps the rows of the strips that lie whole before its end
    when they reach an eighth of its rows, the rest filled (transparent black with alpha, else
    opaque black); any other cut file is refused.

    Writing produces one uncompressed RGBA image (8 bits a sample, contiguous, in strips of a
    few rows) with XResolution and YResolution and ExtraSamples = 2 (unassociated alpha), so a
    transparent picture reads back transparent, and may carry the colour profile, XMP and Exif
    of the picture's properties. libtiff writes the file straight into the output stream as each
    strip (about 256 KB) is encoded, seeking back to patch its offsets: a write costs the picture
    and one strip, never a copy of the file. Memory that runs out, ours or libtiff's, is counted
    (PixelLimits::noteFailedAllocation).

    libtiff's own messages are silenced: failures come back as results.
    Thread: any thread; distinct files are independent.
*/
namespace TiffPictureFile
{
    /** What reading a TIFF file gives. */
    struct Decoded
    {
        KwRef<KwImageRgbaBytes> picture;   ///< null when the file could not be read
        float dpiX = 72.0f;                ///< XResolution, 72 when the tag is missing
        float dpiY = 72.0f;                ///< YResolution, 72 when the tag is missing
        juce::NamedValueSet metadata;      ///< an RGB colour profile (34675) and the XMP packet (700) as kept markers
        bool tooLarge = false;             ///< refused for its size: its header claims more pixels than the cap
        TruncationRule::RowsRead rows;     ///< how far the picture's data reached (zero without a picture)
    };

    /** True when 4 bytes could be read and they open a TIFF or BigTIFF file ("II*\0", "MM\0*",
        "II+\0", "MM\0+"). The stream's position is left after them.
    */
    bool canUnderstand (juce::InputStream& input);

    /** Reads a TIFF file (its first image). Only a regular file is opened (RegularFile::open, at
        most maxPictureFileBytes), so a fifo or a device never blocks the reader. The file is read
        through its stream and never mapped, so another program shortening it meanwhile only
        makes the read fail. Only what the first image needs is read: its directory, its values
        and its strips or tiles (uncompressed tiles one at a time through a buffer of one tile, in
        pixel memory), so a small first page costs little whatever follows it in the file.
        @param maxPixels  the most pixels the picture may have; above the shared cap
                          (PixelLimits::maxPixels), that cap holds
        @returns a null picture when the file cannot be opened, libtiff cannot read its
                 directory, a check of the class notes refuses it (tooLarge set when it is
                 the size), memory runs out or the pixels cannot be read
    */
    Decoded read (const juce::File& file, std::int64_t maxPixels = PixelLimits::maxPixels);

    /** Reads a TIFF held by a seekable stream, from its position to its end, as read() reads a
        file. The stream's position afterwards is unspecified.
    */
    Decoded readFromStream (juce::InputStream& input, std::int64_t maxPixels = PixelLimits::maxPixels);

    /** Reads only the first image's directory from a seekable stream's position: the size
        readFromStream() would give, within the shared pixel cap, with none of the stored data
        read. The stream's position afterwards is unspecified.
        @returns false when libtiff cannot read the directory or the size is refused
    */
    bool readPictureSize (juce::InputStream& input, int& width, int& height);

    /** Reads TIFF bytes in memory, as read() reads a file. */
    Decoded readFromMemory (const void* data, std::size_t numBytes, std::int64_t maxPixels = PixelLimits::maxPixels);

    /** Encodes a picture as a TIFF file in memory.
        @param picture  a valid picture
        @param dpiX     XResolution written
        @param dpiY     YResolution written
        @param out      receives the file's bytes
        @returns false when the picture is empty or libtiff fails
    */
    bool write (const KwImageRgbaBytes& picture, float dpiX, float dpiY, juce::MemoryBlock& out);

    /** write() with the metadata of a picture's properties (PictureMetadata): an RGB ICC profile
        as tag 34675, the XMP packet as tag 700, and the Exif block's tags (TiffExifTags: the
        descriptive ones in the image's directory, its Exif, interoperability and GPS IFDs as
        the file's, every value as it came, the file in the block's byte order). The resolution
        is written in the unit of the block's ResolutionUnit (centimetres or inches; inches
        without a block).
    */
    bool write (const KwImageRgbaBytes& picture, float dpiX, float dpiY, const juce::NamedValueSet& metadata,
                juce::MemoryBlock& out);

    /** Encodes a picture with its metadata, as the overload above, writing each strip to out as
        it is encoded (no copy of the file is made).
        @param out  a stream that can move back over what it holds (setPosition), from its
                    position on: a file's, the atomic writer's temporary or memory
        @returns false when the picture is empty, libtiff fails, memory runs out (counted as
                 such), or out refuses the bytes or a move (what it holds is then unspecified)
    */
    bool write (const KwImageRgbaBytes& picture, float dpiX, float dpiY, const juce::NamedValueSet& metadata,
                juce::OutputStream& out);
}
