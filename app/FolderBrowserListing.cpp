/*
 * Turns one folder into a sorted vector of entries. Changing the folder or the patterns stores the
 * new value and runs refresh, which rebuilds the vector from nothing, so row numbers and
 * references taken before such a call no longer hold. The path box's places are worked out from
 * the stored folder's path, not from the entries.
 */
#include "app/FolderBrowserListing.h"

#include "platform/FolderListing.h"
#include "platform/NativePath.h"

#include <algorithm>

#include <sys/stat.h>

void FolderBrowserListing::setPatterns (const juce::String& newPatterns)
{
    // Empty patterns mean every file, not none.
    patterns = newPatterns.isNotEmpty() ? newPatterns : juce::String ("*");
    refresh();
}

void FolderBrowserListing::setFolder (const juce::File& newFolder)
{
    folder = newFolder;
    refresh();
}

void FolderBrowserListing::refresh()
{
    entries.clear();

    if (folder == juce::File())
        return;

    juce::StringArray kept;
    kept.addTokens (patterns, ";", {});
    kept.trim();
    kept.removeEmptyStrings();

    const auto isKept = [&kept] (const juce::String& name)
    {
        return std::any_of (kept.begin(), kept.end(), [&name] (const juce::String& p) { return name.matchesWildcard (p, true); });
    };

    for (const auto& file : FolderListing::list (folder, juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
    {
        Entry entry;
        entry.file = file;
        entry.shownName = NativePath::toDisplayText (file.getFileName());

        struct stat info {};
        const auto path = NativePath::toBytes (file);

        // stat follows links, so a link to a folder counts as a folder. When it fails the entry
        // keeps its defaults and is listed as a file if its name matches.
        if (::stat (path.c_str(), &info) == 0)
        {
            entry.isFolder = S_ISDIR (info.st_mode);
            entry.size = entry.isFolder ? 0 : (std::int64_t) info.st_size;
            // The system counts seconds and juce::Time milliseconds: 10 becomes 10000.
            entry.modified = juce::Time ((juce::int64) info.st_mtime * 1000);
        }

        if (entry.isFolder || isKept (file.getFileName()))
            entries.push_back (std::move (entry));
    }

    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
    {
        if (a.isFolder != b.isFolder)
            return a.isFolder;

        // Natural order reads digits as numbers, so "img2" comes before "img10".
        const auto order = a.shownName.compareNatural (b.shownName);
        // Two names a person reads alike (two bytes shown as U+FFFD) keep a fixed order.
        return order != 0 ? order < 0 : a.file.getFullPathName() < b.file.getFullPathName();
    });
}

int FolderBrowserListing::indexOf (const juce::File& file) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].file == file)
            return (int) i;

    return -1;
}

juce::Array<juce::File> FolderBrowserListing::getPlaces (const juce::File& home) const
{
    juce::Array<juce::File> places;

    for (auto f = folder; f != juce::File(); f = f.getParentDirectory())
    {
        places.add (f);

        // The parent of "/" is "/" itself, so without this the loop would not end.
        if (f.getParentDirectory() == f)
            break;
    }

    if (home != juce::File() && ! places.contains (home))
        places.add (home);

    return places;
}
