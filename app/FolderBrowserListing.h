#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** What the file dialog's browser lists for one folder: its folders, then the files that match
    the chosen type's patterns, each group sorted by the name a person sees.

    The folder is read with the system's own listing (FolderListing), so a name that is not UTF-8
    is listed under its own bytes; the name shown is NativePath::toDisplayText of it. Hidden
    entries (names beginning with ".") are left out.

    Message thread (it reads the folder when asked, with no thread of its own).
*/
class FolderBrowserListing
{
public:
    /** One listed entry. */
    struct Entry
    {
        juce::File file;            ///< the entry under its own bytes
        juce::String shownName;     ///< the name as a person reads it (NativePath::toDisplayText)
        bool isFolder = false;      ///< a folder, or a link to one
        std::int64_t size = 0;      ///< bytes (0 for a folder or a link leading nowhere)
        juce::Time modified;        ///< last modification (the epoch when unknown)
    };

    /** The file patterns kept ("*.jpg;*.JPG", matched ignoring letter case); folders are always
        listed. Reads the folder again.
    */
    void setPatterns (const juce::String& patterns);

    /** Shows folder and reads it; a folder that cannot be read (or does not exist) lists nothing. */
    void setFolder (const juce::File& folder);

    /** Reads the folder again. */
    void refresh();

    const juce::File& getFolder() const noexcept { return folder; }
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    /** The index of the entry named file, or -1. */
    int indexOf (const juce::File& file) const;

    /** The folders a path box offers: the folder itself, each folder above it up to "/", then
        home when it is none of those (and not empty).
    */
    juce::Array<juce::File> getPlaces (const juce::File& home) const;

private:
    juce::File folder;
    juce::String patterns { "*" };
    std::vector<Entry> entries;
};
