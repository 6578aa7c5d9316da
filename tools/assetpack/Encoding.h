#pragma once

#include "imaging/pixels/KwSmartPtr.h"

#include <juce_graphics/juce_graphics.h>

class KwImageAlphaByte;
class KwImageRgbaBytes;

/** Encoders for the generated pictures. Pack entries must decode through the picture-format
    list, so they are plain baseline JPEG and 8-bit grey PNG files.
*/
namespace AssetEncoding
{
    /** An opaque RGBA picture as a baseline JPEG of the given quality (0 to 1); empty on failure. */
    juce::MemoryBlock encodeJpeg (const KwImageRgbaBytes& picture, float quality);

    /** A mask as an 8-bit grey PNG; empty on failure. */
    juce::MemoryBlock encodeGreyPng (const KwImageAlphaByte& mask);

    /** An opaque RGBA picture as an RGB PNG (previews); empty on failure. */
    juce::MemoryBlock encodePng (const KwImageRgbaBytes& picture);

    /** The centre square of a picture, reduced to size x size by averaging whole blocks of pixels. */
    KwRef<KwImageRgbaBytes> squareThumbnail (const KwImageRgbaBytes& picture, int size);

    /** The centre square of a mask, reduced the same way. */
    KwRef<KwImageAlphaByte> squareThumbnail (const KwImageAlphaByte& mask, int size);
}
