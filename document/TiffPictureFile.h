#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_core/juce_core.h>

#include <cstddef>

/** TIFF pictures through libtiff.

    Reading takes width (tag 256), height (257), XResolution (282) and YResolution (283) and
    decodes every kind libtiff's RGBA interface knows (palette, grey, 8/16-bit, LZW, deflate,
    JPEG, LogLuv, fax ...) into a straight-alpha picture (libtiff hands colours multiplied by
    alpha; they are divided back). The size is checked in 64 bits against
    the shared pixel cap before anything is allocated.

    Writing produces one uncompressed RGBA image (8 bits a sample, contiguous) with XResolution
    and YResolution and ExtraSamples = 2 (unassociated alpha), so a transparent picture reads
    back transparent.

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
    };

    /** Reads a TIFF file (its first image).
        @returns a null picture when libtiff cannot open the file, the size is refused (0, or
                 above the pixel cap), memory runs out or the pixels cannot be read
    */
    Decoded read (const juce::File& file);

    /** Reads TIFF bytes in memory, as read() reads a file. */
    Decoded readFromMemory (const void* data, std::size_t numBytes);

    /** Encodes a picture as a TIFF file in memory.
        @param picture  a valid picture
        @param dpiX     XResolution written
        @param dpiY     YResolution written
        @param out      receives the file's bytes
        @returns false when the picture is empty or libtiff fails
    */
    bool write (const KwImageRgbaBytes& picture, float dpiX, float dpiY, juce::MemoryBlock& out);
}
