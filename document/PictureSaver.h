#pragma once

#include "imaging/formats/PixelRows.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "platform/AtomicFileWriter.h"
#include "platform/HeldFolder.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

/** Writes a painted picture as PNG, JPEG or TIFF, chosen by the target's ending.

    The picture carries the document's resolution (PNG pHYs, JPEG density, TIFF XResolution and
    YResolution) and the opened file's metadata, made true of the saved picture first
    (PictureMetadata::forSavedPicture: the Exif size tags say the saved size and the Exif
    thumbnail shows the painting). A JPEG keeps every kept marker (Exif, ICC, XMP, comments); a
    PNG carries the ICC profile (iCCP), the Exif block (eXIf) and the XMP packet (iTXt
    "XML:com.adobe.xmp"); a TIFF the ICC profile (tag 34675), the XMP packet (tag 700) and the
    Exif tags (its Exif and GPS directories). A JPEG target gets the picture flattened onto
    opaque white first; PNG and TIFF keep transparency (TIFF with ExtraSamples = unassociated
    alpha).

    The bytes go to a temporary file in the target's folder which then replaces the target (or,
    for saveAsNewFile, takes a name nothing holds), so a failed save leaves an existing file as
    it was and leaves nothing behind.

    Thread: any thread; one picture per call.
*/
namespace PictureSaver
{
    /** What a save needs besides the picture and the target. */
    struct Settings
    {
        float dpiX = 72.0f;                    ///< horizontal resolution written
        float dpiY = 72.0f;                    ///< vertical resolution written
        juce::NamedValueSet properties;        ///< the opened picture's properties, copied into the file's
        juce::String fallbackExtension;        ///< appended (".jpg") to a target that has no extension

        /** For a save as a new file: the target's folder, held since the caller began (the
            batch job opens it when it starts), where the file lands wherever it has been moved
            since; null: the folder is opened by the target's path when the write begins. */
        std::shared_ptr<const HeldFolder> folder;

        /** For a save as a new file in an armed program: the line that names the file written,
            settled with its rename (AtomicFileWriter::commitAsNewFile); null: none. */
        AtomicFileWriter::LineForOutput lineForOutput;
    };

    /** The properties a written file carries: settings.properties with "resX" and "resY" set to
        the resolution (as 64-bit floats), which the PNG and JPEG encoders write.
    */
    juce::NamedValueSet fileProperties (const Settings& settings);

    /** The properties a file of this picture carries: fileProperties (settings) with the
        metadata made true of the picture (its size in the Exif size tags, a thumbnail of it in
        place of the Exif thumbnail). The picture is read only.
    */
    juce::NamedValueSet fileProperties (const Settings& settings, const KwImageRgbaBytes& picture);

    /** The kinds of file the saver writes. */
    enum class Kind { none, png, tiff, jpeg };

    /** The kind a path's extension names: the whole text after the last dot of its last part,
        in any letter case: "png", "tiff" / "tif", "jpg" / "jpeg"; none for anything else (no
        extension, or one that merely ends so: "notapng", "xjpg", "motif").
    */
    Kind kindOf (const juce::String& path);

    /** The most pixels a side of a JPEG the encoder writes: libjpeg's own limit, a little
        under the 65,535 the format's header could say. */
    constexpr int maxJpegSide = 65500;

    /** Why a file of this kind cannot hold a width x height picture, in words that name the
        limit ("a JPEG holds at most 65,500 pixels a side, and the picture is 70,000 x 1"), or
        empty when it can.

        A PNG holds every picture within the readers' pixel cap (PixelLimits::maxPixels); a JPEG
        at most maxJpegSide pixels a side; a TIFF (classic, with 32-bit offsets, under 4 GiB)
        every picture within the cap. Kind::none, and a size that is not positive, are refused
        elsewhere: empty.
    */
    juce::String whyKindCannotHold (Kind kind, int width, int height);

    /** whyKindCannotHold for target's kind (kindOf), as a failed result ("Cannot write TARGET:
        a JPEG holds ..."), else ok. Cheap: callers ask it with the size the input's header
        gives (PictureOpener::readSize) before they decode it, and again before they paint.
    */
    juce::Result checkCanHold (const juce::File& target, int width, int height);

    /** target, with fallbackExtension (with or without its dot) appended when target's name has
        no extension (NativePath::getFileExtension), in the same folder. */
    juce::File withExtension (const juce::File& target, const juce::String& fallbackExtension);

    /** The longest file name the system takes, in bytes. */
    constexpr int maxNameBytes = 255;

    /** The n-th name of the series a save that never replaces tries: target itself for n = 0,
        else stem + " (" + n + ")" + extension (stem: the name without its extension) in the
        same folder, the stem shortened by whole characters where the name's bytes (as the
        system counts them, NativePath::toBytes) would pass maxNameBytes. "~" is an ordinary
        character there.
    */
    juce::File numberedName (const juce::File& target, int n);

    /** Writes the picture to target (which must already carry its extension).

        The picture's buffer is used up: it may be flattened or turned into the framework's layout.
        @returns ok, or a failed result whose message says why (an unknown ending, a size the
                 kind cannot hold (checkCanHold, before anything is encoded), a folder, a
                 missing or read-only folder, an encoder or write failure); nothing is left
                 behind on failure
    */
    juce::Result save (KwImageRgbaBytes& picture, const juce::File& target, const Settings& settings);

    /** Writes the picture under target's name or, when anything (a file, a folder, a link, even
        a dangling one) holds that name, under the first free name of numberedName's series. The
        name is claimed atomically, so saves running at the same time, in any process, each get a
        name of their own and nothing is ever replaced.

        @param written  receives the file written (empty on failure)
        @returns as save does
    */
    juce::Result saveAsNewFile (KwImageRgbaBytes& picture, const juce::File& target, const Settings& settings,
                                juce::File& written);

    /** The names a save that never replaces tries in turn: n = 0, 1, 2 ... (all in one folder;
        the series must end in a name with the ending of the kind to write).
    */
    using NameSeries = std::function<juce::File (int n)>;

    /** saveAsNewFile under the first free name of another series (Send To numbers "name(n)").
        @param written  receives the file written (empty on failure)
        @returns as save does
    */
    juce::Result saveAsNewFile (KwImageRgbaBytes& picture, const NameSeries& names, const Settings& settings,
                                juce::File& written);

    /** saveAsNewFile for a JPEG target whose picture comes as rows (pulled top to bottom, read
        in place and flattened onto white as they come), so the rows may be encoded while later
        ones are still being painted. The file's bytes are those saveAsNewFile writes for the
        whole picture, except that an Exif thumbnail is dropped (the metadata goes out before the
        painting is done) where saveAsNewFile puts one of the painting. A null row stops the write
        and leaves nothing behind.
        @returns as saveAsNewFile does; a failed result for a target that is not a JPEG one
    */
    juce::Result saveJpegRowsAsNewFile (PixelRows::Source& rows, const juce::File& target, const Settings& settings,
                                        juce::File& written);
}
