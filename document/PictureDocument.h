#pragma once

#include "document/WorkingPicture.h"
#include "imaging/formats/TruncationRule.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "layers/LayerCallback.h"
#include "platform/RegularFile.h"

#include <juce_graphics/juce_graphics.h>

/** The open document: the full-size picture, the working picture made from it, the opened file,
    the decoded picture's properties and its resolution.

    Opening reads the new picture into locals first and replaces the document only when that
    succeeded ("load, then swap"): a file that cannot be read leaves the open document as it was.

    It answers the layers' LayerCallback questions about the two pictures; an owner with more to
    do (a canvas to repaint) forwards those two to it.

    Thread: the message thread (or the batch job's one thread).
*/
class PictureDocument : public LayerCallback
{
public:
    /** Nothing open: no pictures, no file, 72 x 72 dpi. */
    PictureDocument() = default;
    ~PictureDocument() override = default;

    PictureDocument (const PictureDocument&) = delete;
    PictureDocument& operator= (const PictureDocument&) = delete;

    /** What open() did. */
    enum class OpenStatus
    {
        opened,       ///< the document holds the new picture
        unreadable,   ///< missing, a folder, or no reader could decode it; nothing changed
        tooLarge      ///< refused for its size (more pixels than the shared cap, or a file larger
                      ///< than the opener takes); nothing changed
    };

    /** How the document makes its pictures; the defaults are the shipped product's. */
    struct Options
    {
        /** The working picture's box, resampling and sharpening. */
        WorkingPicture::Options working;
        /** The longest side an opened picture keeps (it is reduced when larger); 0 keeps any. */
        int maxFullSizeSide = 0;
    };

    /** Takes effect at the next open or working-picture remake. */
    void setOptions (const Options& newOptions) noexcept { options = newOptions; }
    const Options& getOptions() const noexcept { return options; }

    /** Reads a picture file (PictureOpener) and, on success, makes it the document: the
        full-size picture (reduced to the options' longest side when it has one), the file, the
        properties and the resolution are replaced, the working picture is made from the new
        picture (remakeWorkingPicture) and the full-size picture is written to the cache file
        (writeCacheFile). The same as adopt (read (file)).
    */
    OpenStatus open (const juce::File& file);

    /** A picture file read and made ready to become the document (read), or why it cannot. */
    struct ReadPicture
    {
        OpenStatus status = OpenStatus::unreadable;   ///< opened when the pictures below are there
        juce::File file;                              ///< the file read
        RegularFile::Status fileStatus = RegularFile::Status::ok;   ///< why the file itself could not be read
        KwRef<KwImageRgbaBytes> fullSize, working;
        juce::NamedValueSet properties;
        float dpiX = 72.0f, dpiY = 72.0f;
        TruncationRule::RowsRead rows;                              ///< how far the data reached (PictureOpener::Opened::rows)
    };

    /** Reads a picture file as open() does, with the options in effect now, and changes nothing:
        what it returns becomes the document later (adopt), once it is known that it may.
    */
    ReadPicture read (const juce::File& file) const;

    /** Makes a picture read by read() the document, as open() does; a failed read changes
        nothing. @returns the read's status
    */
    OpenStatus adopt (ReadPicture&& picture);

    /** Writes the full-size picture to the cache file (cacheFile()), which the crop reads back:
        opening a picture and opening a project do. A cache file that cannot be written (no
        space, a side above 32,767) is no error of the opening; nothing without a picture.
    */
    void writeCacheFile() const;

    /** Makes picture the full-size picture of a document with no file (72 x 72 dpi, no
        properties) and makes its working picture.
        @returns false, changing nothing, for a null or empty picture
    */
    bool setPicture (KwRef<KwImageRgbaBytes> picture);

    /** Makes picture the full-size picture (a crop) and makes its working picture; the file, the
        properties and the resolution stay.
        @returns false, changing nothing, for a null or empty picture or when the working
                 picture cannot be made
    */
    bool replaceFullSizePicture (KwRef<KwImageRgbaBytes> picture);

    /** Remakes the working picture from the full-size picture (the fresh project does this).
        @returns false, changing nothing, when there is no full-size picture or memory runs out
    */
    bool remakeWorkingPicture();

    /** Drops the full-size picture (the batch job does once it has rendered); the working
        picture stays.
    */
    void releaseFullSizePicture() noexcept { fullSize.reset(); }

    //==============================================================================
    KwImageRgbaBytes* getFullSizePicture() override { return fullSize.get(); }
    KwImageRgbaBytes* getWorkingPicture() override  { return working.get(); }

    /** True when the document holds a picture. */
    bool hasPicture() const noexcept { return working != nullptr; }

    /** The opened file (empty when none). */
    const juce::File& getFile() const noexcept { return file; }

    /** The decoded picture's properties ("resX", "resY", the kept JPEG markers ... with every
        Exif orientation saying 1); empty for TIFF files.
    */
    const juce::NamedValueSet& getPictureProperties() const noexcept { return properties; }

    /** The resolution in dots per inch. */
    float getDpiX() const noexcept { return dpiX; }
    float getDpiY() const noexcept { return dpiY; }

    /** Replaces the resolution (a project brings its own). */
    void setResolution (float newDpiX, float newDpiY) noexcept { dpiX = newDpiX; dpiY = newDpiY; }

    //==============================================================================
    /** This process's cache file "origBeforeEdit.tmp" (AppFolders::getPictureCacheFile); empty
        when the process keeps none.
    */
    static juce::File cacheFile();

    /** Deletes the cache file; a missing one is no error. */
    static void deleteCacheFile();

private:
    Options options;
    KwRef<KwImageRgbaBytes> fullSize, working;
    juce::File file;
    juce::NamedValueSet properties;
    float dpiX = 72.0f, dpiY = 72.0f;
};
