/*
 * Turns the outcome of reading a picture file into the sentence shown to the user: one function
 * words a failed open, the other a picture whose data stopped short. Both start from the same
 * quoted file name and work from nothing but the ReadPicture handed in, so they need no set-up and
 * no order of calls.
 */
#include "app/OpeningAlert.h"

#include "document/PictureOpener.h"
#include "platform/NativePath.h"

namespace OpeningAlert
{
namespace
{
    juce::String fileNamed (const PictureDocument::ReadPicture& read)
    {
        return "The file \"" + NativePath::toDisplayText (read.file.getFileName()) + "\"";
    }
}

juce::String whyNotOpened (const PictureDocument::ReadPicture& read)
{
    using Status = PictureDocument::OpenStatus;

    if (read.fileStatus == RegularFile::Status::missing)
        return fileNamed (read) + " does not exist.";

    if (read.fileStatus == RegularFile::Status::outOfMemory)
        return fileNamed (read) + " could not be opened: out of memory.";

    // Both statuses report success here, so there is no reason to look up and the plain sentence
    // ends without one.
    if (read.fileStatus == RegularFile::Status::ok && read.status == Status::opened)
        return fileNamed (read) + " could not be opened.";

    // The command-line programs' words, after the file's name.
    return fileNamed (read) + " could not be opened"
           + NativePath::toDisplayText (PictureOpener::whyNotOpened (read.fileStatus, read.status == Status::tooLarge, read.file)) + ".";
}

juce::String afterOpening (const PictureDocument::ReadPicture& read)
{
    if (! read.rows.endsEarly())
        return {};

    return fileNamed (read) + " ends early: " + juce::String (read.rows.read) + " of " + juce::String (read.rows.height)
           + " rows were read, the rest is filled.";
}
}
