#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_core/juce_core.h>

/** Two small uncompressed-size picture formats.

    The cache file keeps a copy of the full-size picture (the process's own "origBeforeEdit.tmp",
    AppFolders::getPictureCacheFile) so the crop can read it back; quitting deletes it:
        width int16 LE, height int16 LE, then width x height x 4 pixel bytes in memory order
        (alpha, red, green, blue), rows from the top. No header, no compression.

    The "IMAG" block is how projects of an older format hold a picture inside a stream:
        tag int32 0x47414D49 ("IMAG"), length N int32, then N bytes of one zlib stream that
        inflates to the cache-file layout. A stream without the tag is one bare zlib stream.

    Sizes are 16-bit: writers refuse a side above 32,767; readers refuse sizes <= 0 or above
    the pixel cap before allocating anything.
*/
namespace ImageCacheFile
{
    /** The name the application uses for its cache file. */
    constexpr const char* defaultName = "origBeforeEdit.tmp";

    /** The largest side the int16 size fields can hold. */
    constexpr int maxSide = 32767;

    /** The "IMAG" tag as a little-endian int32. */
    constexpr int blockTag = 0x47414D49;

    /** The program's cache folder (AppFolders::getCacheFolder). It is not created here. */
    juce::File getFolder();

    /** fileName as a bare name (no separators, no "..") in getFolder(). */
    juce::File getFile (const juce::String& fileName);
}

/** Writes the picture to the cache file of that name in the application's folder.
    @returns true when the sizes and all the pixels were written; false for an empty picture,
             a side above 32,767, a missing folder or a failed write (an existing file is then
             left as it was)
*/
bool saveToCacheFile (const KwImageRgbaBytes& self, const juce::String& fileName);

/** The same, writing to any file: a hidden temporary file in the same folder, renamed over the
    target once complete (not synced: the cache is a temporary copy); a folder target is refused. */
bool saveToCacheFile (const KwImageRgbaBytes& self, const juce::File& file);

/** Replaces the picture's size and pixels with those of the cache file of that name.

    Pixels the file does not hold stay 0.
    @returns true when at least one pixel byte was read. A missing file, a missing or refused
             size (<= 0, above the pixel cap) or failed allocation leaves the picture as it was;
             a file that ends right after its sizes gives a picture of that size, all 0, and false.
*/
bool loadFromCacheFile (KwImageRgbaBytes& self, const juce::String& fileName);

/** The same, reading any file. */
bool loadFromCacheFile (KwImageRgbaBytes& self, const juce::File& file);

/** The same, reading the cache-file layout from any stream. */
bool loadFromCacheStream (KwImageRgbaBytes& self, juce::InputStream& in);

/** Deletes the cache file of that name; a missing file is no error. */
void deleteCacheFile (const juce::String& fileName);

/** Reads a picture in the "IMAG" block form, or a bare zlib stream when the tag is missing.

    Needs a stream that can go back to where it started when the tag is missing. A corrupt or
    short zlib stream ends the read early; the pixels not read stay 0. After a tagged block the
    stream stands just behind the block's N bytes (its zlib trailer included), whatever was
    decoded.
    @returns a new picture or a null handle when the size is missing,
             <= 0 or above the pixel cap, or memory runs out
*/
KwRef<KwImageRgbaBytes> readFromStream (juce::InputStream& in);
