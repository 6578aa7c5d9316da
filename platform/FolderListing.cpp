/*
 * Lists folders and deletes trees, handling names as the system's raw bytes. list splits the
 * wildcard once, and listInto then works down the tree, with readEntries closing each folder
 * before the next is entered. removeTree hands the path to removeAt, which calls itself for each
 * child and keeps one descriptor open per level, so children are named relative to their open
 * parent. Both read a folder's names completely before acting on them.
 */
#include "platform/FolderListing.h"

#include "platform/NativePath.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    struct Entry
    {
        std::string name;
        bool isFolder = false;   // what a link leads to counts
        bool isLink = false;
    };

    bool isDotOrDotDot (const char* name) noexcept
    {
        return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
    }

    /** Every entry of the folder but "." and "..", read before anything else happens to it. */
    std::vector<Entry> readEntries (const std::string& folder)
    {
        std::vector<Entry> entries;
        auto* listing = ::opendir (folder.c_str());

        if (listing == nullptr)
            return entries;

        // This descriptor belongs to listing and is closed by closedir, so it must not be closed
        // separately.
        const int fd = ::dirfd (listing);

        while (auto* found = ::readdir (listing))
        {
            if (isDotOrDotDot (found->d_name))
                continue;

            Entry entry;
            entry.name = found->d_name;
            // Zeroed so that a failed fstatat leaves a mode that is neither link nor folder; such
            // an entry is listed as a file.
            struct stat info {};

            if (::fstatat (fd, found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK (info.st_mode))
            {
                entry.isLink = true;
                // The second call follows the link. It fails for a link leading nowhere, which
                // leaves isFolder false.
                entry.isFolder = ::fstatat (fd, found->d_name, &info, 0) == 0 && S_ISDIR (info.st_mode);
            }
            else
            {
                entry.isFolder = S_ISDIR (info.st_mode);
            }

            entries.push_back (std::move (entry));
        }

        ::closedir (listing);
        return entries;
    }

    std::vector<std::string> patternsOf (const juce::String& wildcard)
    {
        juce::StringArray tokens;
        // A separator inside quotes does not split. "*.wav; ;*.aif" gives two patterns, since the
        // blank piece is trimmed and dropped.
        tokens.addTokens (wildcard, ";,", "\"'");
        tokens.trim();
        tokens.removeEmptyStrings();

        std::vector<std::string> patterns;

        for (const auto& token : tokens)
            patterns.push_back (NativePath::toBytes (token));

        return patterns;
    }

    bool matchesAny (const std::vector<std::string>& patterns, const std::string& name)
    {
        // "*" is settled without fnmatch, whatever the name's bytes. With flags 0 a pattern's "*"
        // also matches a leading dot, so hidden names are held back only by ignoreHiddenFiles.
        for (const auto& pattern : patterns)
            if (pattern == "*" || ::fnmatch (pattern.c_str(), name.c_str(), 0) == 0)
                return true;

        return false;
    }

    void listInto (juce::Array<juce::File>& found, const juce::File& folder, int whatToFind,
                   const std::vector<std::string>& patterns, bool recursive)
    {
        const bool wantFiles = (whatToFind & juce::File::findFiles) != 0;
        const bool wantFolders = (whatToFind & juce::File::findDirectories) != 0;
        const bool skipHidden = (whatToFind & juce::File::ignoreHiddenFiles) != 0;

        // Joined by NativePath, not through getChildFile, which takes a name beginning with "~"
        // or "../" for a path of its own.
        for (const auto& entry : readEntries (NativePath::toBytes (folder)))
        {
            // Skipping here also skips the recursion, so nothing inside a hidden folder is listed.
            if (skipHidden && entry.name[0] == '.')
                continue;

            const auto file = NativePath::child (folder, NativePath::toText (entry.name.data(), entry.name.size()));

            if ((entry.isFolder ? wantFolders : wantFiles) && matchesAny (patterns, entry.name))
                found.add (file);

            // Independent of the match above: with "*.wav" a folder named "takes" is not listed
            // but is still searched. Not entering links keeps a link to a parent folder from
            // recursing without end.
            if (recursive && entry.isFolder && ! entry.isLink)
                listInto (found, file, whatToFind, patterns, recursive);
        }
    }

    /** Removes name in the folder open on parent, whatever it is; links are never followed. */
    bool removeAt (int parent, const char* name)
    {
        // Plain unlink comes first because it removes files and links without following them. An
        // entry that is already gone counts as removed.
        if (::unlinkat (parent, name, 0) == 0 || errno == ENOENT)
            return true;

        // Unlinking a folder gives EISDIR on Linux and EPERM under POSIX; any other error is a
        // real failure.
        if (errno != EISDIR && errno != EPERM)
            return false;

        // O_NOFOLLOW makes the open fail if the name has meanwhile become a link, so the removal
        // cannot wander out of the tree.
        const int fd = ::openat (parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);

        if (fd < 0)
            return false;

        std::vector<std::string> names;
        // closedir closes the descriptor given to fdopendir; the duplicate keeps fd usable for
        // removing the children.
        const int listFd = ::dup (fd);

        if (auto* listing = listFd >= 0 ? ::fdopendir (listFd) : nullptr)
        {
            // Names are collected first because deleting entries during readdir could make it miss
            // some.
            while (auto* found = ::readdir (listing))
                if (! isDotOrDotDot (found->d_name))
                    names.emplace_back (found->d_name);

            ::closedir (listing);
        }
        else if (listFd >= 0)
        {
            ::close (listFd);
        }

        bool removed = true;

        for (const auto& child : names)
            removed = removeAt (fd, child.c_str()) && removed;

        ::close (fd);
        return removed && (::unlinkat (parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
    }
}

namespace FolderListing
{
juce::Array<juce::File> list (const juce::File& folder, int whatToFind, const juce::String& wildcard, bool recursive)
{
    juce::Array<juce::File> found;

    if (folder != juce::File())
        listInto (found, folder, whatToFind, patternsOf (wildcard), recursive);

    return found;
}

bool removeTree (const juce::File& folder)
{
    const auto path = NativePath::toBytes (folder);
    // An empty path must be stopped here: unlinkat would answer ENOENT, which removeAt reports as
    // success.
    return ! path.empty() && removeAt (AT_FDCWD, path.c_str());
}
}
