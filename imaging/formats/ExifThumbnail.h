#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_core/juce_core.h>

/** The small picture an Exif block carries of the picture it describes.

    File managers and cameras show it in place of the picture, so a saved painting carries one of
    itself: the picture shrunk to fit maxSide x maxSide (each thumbnail pixel the mean of the
    pixels it covers, drawn onto white), as a baseline JPEG with no application marker (an Exif
    thumbnail is a bare JPEG stream).

    Thread: any thread; reads the picture only.
*/
namespace ExifThumbnail
{
    /** The longest side of a thumbnail, as Exif's own 160 x 120 has it. */
    constexpr int maxSide = 160;

    /** The thumbnail's JPEG bytes; empty for an empty picture, when memory runs out or the
        encoder fails.
    */
    juce::MemoryBlock encode (const KwImageRgbaBytes& picture);
}
