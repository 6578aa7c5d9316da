/*
 * Loads a picture in two steps: read() builds the full-size and working pictures in a ReadPicture
 * without touching the members, and adopt() moves them in once both exist. A picture already in
 * memory comes through replaceFullSizePicture(), which setPicture() builds on. Of these routes
 * only adopt() writes the cache file; the others leave it as it was.
 */
#include "document/PictureDocument.h"

#include "document/PictureOpener.h"
#include "document/WorkingPicture.h"
#include "imaging/stored/ImageCacheFile.h"
#include "platform/AppFolders.h"
#include "platform/NativePath.h"

PictureDocument::OpenStatus PictureDocument::open (const juce::File& newFile)
{
    return adopt (read (newFile));
}

PictureDocument::ReadPicture PictureDocument::read (const juce::File& newFile) const
{
    ReadPicture picture;
    picture.file = newFile;
    auto opened = PictureOpener::open (newFile);
    picture.fileStatus = opened.fileStatus;

    if (opened.fullSize == nullptr)
    {
        picture.status = opened.tooLarge ? OpenStatus::tooLarge : OpenStatus::unreadable;
        return picture;
    }

    // The limit is applied before the working picture is made, so both come from the same reduced
    // pixels. A null result here or below leaves status at its default, unreadable.
    opened.fullSize = WorkingPicture::limitSize (std::move (opened.fullSize), options.maxFullSizeSide);

    if (opened.fullSize == nullptr)
        return picture;

    picture.working = WorkingPicture::make (*opened.fullSize, options.working);

    if (picture.working == nullptr)
        return picture;

    picture.fullSize = std::move (opened.fullSize);
    picture.properties = std::move (opened.properties);
    picture.dpiX = opened.dpiX;
    picture.dpiY = opened.dpiY;
    picture.status = OpenStatus::opened;
    return picture;
}

PictureDocument::OpenStatus PictureDocument::adopt (ReadPicture&& picture)
{
    // Checked before any member is assigned, so a failure leaves the open document whole. A status
    // of opened with either picture missing is reported as unreadable.
    if (picture.status != OpenStatus::opened || picture.fullSize == nullptr || picture.working == nullptr)
        return picture.status == OpenStatus::opened ? OpenStatus::unreadable : picture.status;

    fullSize = std::move (picture.fullSize);
    working = std::move (picture.working);
    file = picture.file;
    properties = std::move (picture.properties);
    dpiX = picture.dpiX;
    dpiY = picture.dpiY;

    writeCacheFile();
    return OpenStatus::opened;
}

void PictureDocument::writeCacheFile() const
{
    if (fullSize == nullptr)
        return;

    saveToCacheFile (*fullSize, cacheFile());
}

bool PictureDocument::setPicture (KwRef<KwImageRgbaBytes> picture)
{
    if (! replaceFullSizePicture (std::move (picture)))
        return false;

    // Cleared only after the replacement succeeded, so a refused picture keeps the old file,
    // properties and resolution.
    file = juce::File();
    properties.clear();
    dpiX = dpiY = 72.0f;
    return true;
}

bool PictureDocument::replaceFullSizePicture (KwRef<KwImageRgbaBytes> picture)
{
    // remakeWorkingPicture() reads the fullSize member, so the new picture must be in place first;
    // previous keeps the old one alive to put back.
    auto previous = std::move (fullSize);
    fullSize = std::move (picture);

    if (! remakeWorkingPicture())
    {
        fullSize = std::move (previous);
        return false;
    }

    return true;
}

bool PictureDocument::remakeWorkingPicture()
{
    if (fullSize == nullptr || ! fullSize->isValid())
        return false;

    auto newWorking = WorkingPicture::make (*fullSize, options.working);

    if (newWorking == nullptr)
        return false;

    working = std::move (newWorking);
    return true;
}

juce::File PictureDocument::cacheFile()
{
    return AppFolders::getPictureCacheFile();
}

void PictureDocument::deleteCacheFile()
{
    NativePath::removeFile (cacheFile());
}
