#pragma once

#include "imaging/formats/TruncationRule.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "platform/RegularFile.h"

#include <juce_graphics/juce_graphics.h>

/** Reads a picture file into a full-size picture with its resolution and properties.

    The reader is chosen by the file's first bytes, whatever its name says: TIFF files go to
    libtiff (TiffPictureFile), every other file to the format list (PNG, JPEG, GIF, JRA). A JPEG
    is turned upright from its Exif orientation, and every kept Exif block then says orientation
    1; its Exif XResolution and YResolution (a lone one for both) replace the codec's resolution.
    Any other picture is shown as stored, so a kept Exif block (a PNG's eXIf) says orientation 1
    too.

    Only a regular file of at most maxPictureFileBytes is opened, without blocking on what the
    path names (RegularFile::open): a fifo, a device or a folder is refused at once.

    Nothing here touches an open document: the caller swaps in what it gets only on success.
    Thread: any thread.
*/
namespace PictureOpener
{
    /** A picture read from a file. */
    struct Opened
    {
        KwRef<KwImageRgbaBytes> fullSize;   ///< upright, straight alpha; null when unreadable
        juce::NamedValueSet properties;     ///< the decoded picture's properties (for TIFF: its profile and XMP)
        float dpiX = 72.0f;                 ///< horizontal resolution in dots per inch
        float dpiY = 72.0f;                 ///< vertical resolution in dots per inch
        RegularFile::Status fileStatus = RegularFile::Status::ok;   ///< why the file could not be opened
        bool tooLarge = false;              ///< refused for its size, as its format's own header reader found it
        TruncationRule::RowsRead rows;      ///< how far the data reached, in the rows of the picture as
                                            ///< stored (before a turn): read below height when the data
                                            ///< ended early and the rest is filled; zero when unreadable
    };

    /** Reads the file.
        @returns the picture, or an Opened whose fullSize is null when the file cannot be opened
                 (fileStatus says why) or its bytes cannot be decoded (fileStatus ok; tooLarge
                 when the reader refused it for its size: its header, wherever the size lies
                 after what comes before it, claims more pixels than the shared cap, or a JPEG
                 side above what libjpeg takes)
    */
    Opened open (const juce::File& file);

    /** The size open() gives the file's picture, upright (a JPEG whose Exif orientation is 5 to
        8 has its sides swapped), read by its format's own header reader alone: no pixels are
        decoded, so a caller can refuse a size before it opens the file. The file is opened as
        open() opens it.
        @returns false when the file cannot be opened, no reader understands it or its header
                 is refused (for its size among other reasons): open() then says why
    */
    bool readSize (const juce::File& file, int& width, int& height);

    /** Why a file could not be opened as a picture, as every program says it right after the
        file's name: ": the picture is too large" for a refusal for its size (its header claims
        more pixels than the shared cap, or the file is larger than maxPictureFileBytes), ":
        permission denied", ": it does not exist", the system's reason when the system failed
        otherwise (whySystemRefuses: ": too many levels of symbolic links"), else " as a picture"
        (a folder, a fifo, bytes no reader decodes). Running out of memory is the caller's to say.
        @param fileStatus  the opener's fileStatus
        @param tooLarge    the opener's tooLarge
        @param file        the file it opened
    */
    juce::String whyNotOpened (RegularFile::Status fileStatus, bool tooLarge, const juce::File& file);

    /** The system's reason for refusing to open path for reading, lower-case first ("permission
        denied", "too many levels of symbolic links" ...), or empty when it opens it (without
        blocking). A relative path is taken from the current folder, by the system itself.
    */
    juce::String whySystemRefuses (const juce::String& path);

    /** The words that tell the user a picture was read only in part, after the file's name:
        "ends early: R of H rows read, the rest is filled"; empty when rows.endsEarly() is false.
    */
    juce::String describeEarlyEnd (const TruncationRule::RowsRead& rows);
}
