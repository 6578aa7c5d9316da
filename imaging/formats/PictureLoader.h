#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/PixelLimits.h"

#include <juce_core/juce_core.h>

#include <cstdint>

/** Loads a picture a user picked, upright, in one call.

    The file's name (juce::File::getFileName) picks the reader:
    - a name ending in "tif" or "tiff", in any case ("photo.TiF"), goes through libtiff
      (TiffPictureFile::read); any other name through the picture formats, which know the file
      by its content (loadPictureFile: PNG, JPEG, GIF, JRA), so "photo.tiff.png" is no TIFF;
    - a name ending in "jpg" or "jpeg", in any case and extension or not ("myjpg"), is turned
      upright from the Exif orientation of the file's first Exif block (ExifOrientation): 6 a
      quarter turn clockwise, 3 a half turn, 8 a quarter turn anticlockwise; any other value
      (mirrors included), or no Exif block (a PNG named ".jpg"), leaves the picture as read.
    No resolution is read and no cache file is written. Every reader checks sizes against the
    shared pixel cap before it allocates, and opens only regular files.

    Thread: any thread; it keeps no state.

    @param path       the file's full path; an empty or relative path gives null
    @param maxTiffPixels  the most pixels a TIFF may have (TiffPictureFile::read); the other
                      formats, which hold at most about a thousand pixels a file byte, keep the
                      shared cap
    @returns a new picture (straight alpha), or null when the file is missing, cannot be read
             or decoded, or memory runs out
*/
KwRef<KwImageRgbaBytes> loadImageFileWithOrientation (juce::String path, std::int64_t maxTiffPixels = PixelLimits::maxPixels);
