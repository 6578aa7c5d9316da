#include "app/OpeningAlert.h"

#include "platform/NativePath.h"

namespace OpeningAlert
{
namespace
{
    juce::String fileNamed (const PictureDocument::ReadPicture& read)
    {
        return "The file \"" + NativePath::toDisplayText (read.file.getFileName()) + "\"";
    }

    /** The words after "could not be opened" for a file the reader could not take; empty when
        the system gave no cause. */
    juce::String fileReason (RegularFile::Status status)
    {
        switch (status)
        {
            case RegularFile::Status::permissionDenied: return ": permission denied";
            case RegularFile::Status::tooLarge:         return ": the picture is too large";
            case RegularFile::Status::outOfMemory:      return ": out of memory";
            case RegularFile::Status::notRegularFile:   return ": it is not a regular file";
            case RegularFile::Status::readError:
            case RegularFile::Status::missing:
            case RegularFile::Status::ok:               break;
        }

        return {};
    }
}

juce::String whyNotOpened (const PictureDocument::ReadPicture& read)
{
    using Status = PictureDocument::OpenStatus;

    if (read.fileStatus == RegularFile::Status::missing)
        return fileNamed (read) + " does not exist.";

    if (read.fileStatus != RegularFile::Status::ok)
        return fileNamed (read) + " could not be opened" + fileReason (read.fileStatus) + ".";

    switch (read.status)
    {
        case Status::tooLarge:   return fileNamed (read) + " could not be opened: the picture is too large.";
        case Status::unreadable: return fileNamed (read) + " could not be opened as a picture.";
        case Status::opened:     break;
    }

    return fileNamed (read) + " could not be opened.";
}

juce::String afterOpening (const PictureDocument::ReadPicture& read)
{
    (void) read;
    return {};
}
}
