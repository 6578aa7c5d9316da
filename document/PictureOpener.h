#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

/** Reads a picture file into a full-size picture with its resolution and properties.

    TIFF files (a path ending in "tif" or "tiff", or an extension containing "tif", any letter
    case) go to libtiff; every other file to the format list (PNG, JPEG, GIF, JRA, found by
    content). A JPEG (path ending in "jpg" or "jpeg") is turned upright from its Exif
    orientation, and every kept Exif block then says orientation 1; its Exif XResolution and
    YResolution (a lone one for both) replace the codec's resolution.

    Nothing here touches an open document: the caller swaps in what it gets only on success.
    Thread: any thread.
*/
namespace PictureOpener
{
    /** A picture read from a file. */
    struct Opened
    {
        KwRef<KwImageRgbaBytes> fullSize;   ///< upright, straight alpha; null when unreadable
        juce::NamedValueSet properties;     ///< the decoded picture's properties (empty for TIFF)
        float dpiX = 72.0f;                 ///< horizontal resolution in dots per inch
        float dpiY = 72.0f;                 ///< vertical resolution in dots per inch
    };

    /** True when the path is read as TIFF (see the namespace notes). */
    bool isTiffPath (const juce::String& path);

    /** True when the path ends with "jpg" or "jpeg" in any letter case. */
    bool isJpegPath (const juce::String& path);

    /** Reads the file.
        @returns the picture, or an Opened whose fullSize is null when the file is missing, a
                 folder, or cannot be decoded
    */
    Opened open (const juce::File& file);

    /** Turns a picture upright for an Exif orientation 2 to 8 (mirrors and quarter turns); other
        values hand back the picture itself.
        @returns the upright picture, or null when memory runs out
    */
    KwRef<KwImageRgbaBytes> turnUpright (KwRef<KwImageRgbaBytes> picture, int orientation);
}
