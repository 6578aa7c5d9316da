#include "document/PictureDocument.h"

#include "document/PictureOpener.h"
#include "document/WorkingPicture.h"
#include "imaging/stored/ImageCacheFile.h"
#include "platform/AppFolders.h"
#include "platform/NativePath.h"

PictureDocument::OpenStatus PictureDocument::open (const juce::File& newFile)
{
    auto opened = PictureOpener::open (newFile);

    if (opened.fullSize == nullptr)
        return opened.tooLarge ? OpenStatus::tooLarge : OpenStatus::unreadable;

    opened.fullSize = WorkingPicture::limitSize (std::move (opened.fullSize), options.maxFullSizeSide);

    if (opened.fullSize == nullptr)
        return OpenStatus::unreadable;

    auto newWorking = WorkingPicture::make (*opened.fullSize, options.working);

    if (newWorking == nullptr)
        return OpenStatus::unreadable;

    fullSize = std::move (opened.fullSize);
    working = std::move (newWorking);
    file = newFile;
    properties = std::move (opened.properties);
    dpiX = opened.dpiX;
    dpiY = opened.dpiY;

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

    file = juce::File();
    properties.clear();
    dpiX = dpiY = 72.0f;
    return true;
}

bool PictureDocument::replaceFullSizePicture (KwRef<KwImageRgbaBytes> picture)
{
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
