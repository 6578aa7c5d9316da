#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The file rules of the preset thumbnail strip: the order of preset files, the stored
    favourites text and where a preset's thumbnail picture comes from.
*/
namespace PresetThumbnailFiles
{
    /** A stored or configured name as one folder name: no separators, no characters a file
        name may not hold, no leading dots or surrounding spaces; empty when nothing is left.
    */
    juce::String bareName (const juce::String& name);

    /** The per-user folder of the application called appName (reduced to a bare name); an
        empty File when nothing of the name is usable.
    */
    juce::File getApplicationFolder (const juce::String& appName);

    /** Compares two file names in natural order after lower-casing both: runs of digits compare
        by value (equal values continue after the runs), a digit sorts before any other
        character, other characters by code, and a prefix sorts first.
        @returns negative, 0 or positive
    */
    int compareNatural (const juce::String& first, const juce::String& second);

    /** Sorts files by their names (with extension) with compareNatural. */
    void sortNatural (juce::Array<juce::File>& files);

    /** The files directly in folder whose names match pattern (see FolderListing::list), in
        listing order; nothing for an empty File or a folder that cannot be read. Names that are
        not UTF-8 are listed under their own bytes (NativePath).
    */
    juce::Array<juce::File> listFiles (const juce::File& folder, const juce::String& pattern);

    /** Removes a preset's file or thumbnail (never a folder).
        @returns true when it is gone (or was never there)
    */
    bool deleteFile (const juce::File& file);

    /** The favourite names of a stored "presetFavString" text: the text is trimmed, every piece
        ending in ";" gives one name, empty pieces and names already taken (ignoring case) are
        skipped, and text after the last ";" is ignored.
    */
    juce::StringArray parseFavourites (const juce::String& stored);

    /** The stored text of favourites: every name followed by ";". */
    juce::String formatFavourites (const juce::StringArray& favourites);

    /** The largest preset file whose embedded thumbnail is decoded. */
    constexpr juce::int64 maxPresetFileBytes = 64 * 1024 * 1024;

    /** The largest thumbnail file read. */
    constexpr juce::int64 maxThumbnailFileBytes = 64 * 1024 * 1024;

    /** The longest side a thumbnail picture is given: the strip's tiles are about 90 pixels and
        the hover call-out shows the picture at 300 x 278; a larger stored picture is reduced.
    */
    constexpr int maxThumbnailEdge = 600;

    /** The most pixels a PNG or GIF thumbnail file may declare (4096 x 4096). Those formats
        are decoded pixel by pixel, so a small file declaring the largest picture the program
        opens (16384 x 16384) would cost seconds of a core at every start of the strip; a
        thumbnail needs maxThumbnailEdge. A JPEG is decoded at a reduced scale, at a cost its
        bytes bound, and has no such limit.
    */
    constexpr juce::int64 maxThumbnailSourcePixels = 4096 * 4096;

    /** A preset's thumbnail as read from its files. */
    struct Thumbnail
    {
        KwRef<KwImageRgbaBytes> picture;   ///< null when there is none
        bool hasAlpha = false;             ///< the stored picture has transparency (a PNG's)
    };

    /** The picture of a preset: the first of thumbnailFiles whose name without extension equals
        the preset's (exact comparison), else the JPEG stored behind a "VER3" header inside the
        preset file (little-endian offset after the tag, clamped to the file).

        Whatever the stored size, the picture costs no more than a thumbnail needs: it is
        decoded at a reduced size within maxThumbnailEdge, a thumbnail file in any picture
        format the program reads by content (ReducedDecode; a PNG or GIF of at most
        maxThumbnailSourcePixels), the preset file's JPEG with JpegReducedDecode. Only regular
        files are read, a thumbnail file of at most maxThumbnailFileBytes and a preset file of
        at most maxPresetFileBytes. A thumbnail file that gives no picture gives way to the
        preset file's JPEG.

        Thread: any thread (the strip calls it on its loader's worker).

        @param stop  when not null and set by another thread, the read ends early with no picture
        @returns the picture, or a null one when neither file gives one (also for a damaged file)
    */
    Thumbnail loadThumbnail (const juce::File& presetFile, const juce::Array<juce::File>& thumbnailFiles,
                             const std::atomic<bool>* stop = nullptr);

    /** What a square tile edge pixels wide shows of picture, which it draws to cover the tile:
        the centred square of the picture's shorter side, reduced to edge x edge (RowBoxReducer).
        A picture whose shorter side is at most edge is kept as it is (the tile enlarges it).
        Thread: any thread.
        @returns the tile's picture (picture itself when kept), or null when picture is null or
                 memory runs out
    */
    KwRef<KwImageRgbaBytes> tilePicture (const KwRef<KwImageRgbaBytes>& picture, int edge);
}
