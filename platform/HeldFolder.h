#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A folder opened once, by the system's reading of its path, and held: a writer given it makes,
    renames and removes its files in that folder wherever it is moved or renamed meanwhile (see
    AtomicFileWriter::setFolder). A program that writes one file at its end opens the file's
    folder when it starts, so a folder moved while the program reads and paints still gets the
    file.

    The descriptor is opened with O_PATH: holding it reads nothing and keeps the folder from
    nothing (it may be moved, renamed or removed).

    Thread: a held folder is read only; any thread may use it.
*/
class HeldFolder
{
public:
    /** Opens the folder that holds file: the part of its path before the last separator, the
        links on the way followed by the system, ".." the parent of the folder it reached.
        @param failure  receives the system's reason when the folder cannot be opened
                        ("No such file or directory", "Not a directory" ...)
        @returns the held folder, or null (failure then says why)
    */
    static std::shared_ptr<const HeldFolder> openFolderOf (const juce::File& file, juce::String& failure);

    ~HeldFolder();

    HeldFolder (const HeldFolder&) = delete;
    HeldFolder& operator= (const HeldFolder&) = delete;

    /** The folder's descriptor (O_PATH | O_DIRECTORY), owned by this object. */
    int getDescriptor() const noexcept { return fd; }

private:
    explicit HeldFolder (int descriptor) noexcept : fd (descriptor) {}

    const int fd;
};
