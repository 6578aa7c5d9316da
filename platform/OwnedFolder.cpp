#include "platform/OwnedFolder.h"
#include "platform/FileLock.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr int randomCharacters = 6;
    constexpr int maxClaimAttempts = 20;

    /** Opens a folder (never a link to one) for its lock; -1 for anything else. */
    int openFolder (const std::string& path)
    {
        return ::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    }

    /** True when path still names the folder open on fd: a folder that another process removed
        (and perhaps made again under the same name) while this one waited for its lock fails.
    */
    bool pathNamesOpenFolder (const std::string& path, int fd)
    {
        struct stat held {}, named {};
        return ::fstat (fd, &held) == 0 && ::lstat (path.c_str(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    }

    /** prefix, "-", then six of the characters mkdtemp draws from. */
    bool isClaimName (const std::string& name, const std::string& prefix)
    {
        if (name.size() != prefix.size() + 1 + randomCharacters || name.compare (0, prefix.size() + 1, prefix + "-") != 0)
            return false;

        return std::all_of (name.begin() + (std::ptrdiff_t) prefix.size() + 1, name.end(),
                            [] (char c) { return std::isalnum ((unsigned char) c) != 0; });
    }
}

OwnedFolder::~OwnedFolder()
{
    release();
}

bool OwnedFolder::claim (const juce::File& parent, const juce::String& prefix)
{
    release();

    if (! NativePath::createFolder (parent))
        return false;

    for (int attempt = 0; attempt < maxClaimAttempts; ++attempt)
    {
        std::string path = NativePath::toBytes (NativePath::child (parent, prefix + "-XXXXXX"));

        if (::mkdtemp (path.data()) == nullptr)
            return false;

        const int fd = openFolder (path);

        if (fd < 0)
            continue;

        // Between mkdtemp and the lock, another process's removeAbandoned may have found the new
        // folder unlocked and removed it: then it is made again under a new name.
        if (FileLock::lockExclusively (fd, true) && pathNamesOpenFolder (path, fd))
        {
            lockFd = fd;
            folder = NativePath::resolve (NativePath::toText (path.c_str()));
            return true;
        }

        ::close (fd);
    }

    return false;
}

void OwnedFolder::release()
{
    if (lockFd < 0)
        return;

    // Removed while still locked, so no other process takes it for abandoned half-way.
    FolderListing::removeTree (folder);
    ::close (lockFd);
    lockFd = -1;
    folder = juce::File();
}

int OwnedFolder::removeAbandoned (const juce::File& parent, const juce::String& prefix)
{
    const auto parentPath = NativePath::toBytes (parent);
    const auto prefixBytes = NativePath::toBytes (prefix);
    std::vector<std::string> names;

    // Names are compared as the bytes they are: a name that is not UTF-8 never becomes text here.
    if (auto* listing = ::opendir (parentPath.c_str()))
    {
        while (auto* entry = ::readdir (listing))
            if (isClaimName (entry->d_name, prefixBytes))
                names.emplace_back (entry->d_name);

        ::closedir (listing);
    }

    int removed = 0;

    for (const auto& name : names)
    {
        const auto path = parentPath + "/" + name;
        const int fd = openFolder (path);

        if (fd < 0)
            continue;

        if (FileLock::lockExclusively (fd, false) && pathNamesOpenFolder (path, fd))
        {
            FolderListing::removeTree (NativePath::resolve (NativePath::toText (path.c_str())));
            ++removed;
        }

        ::close (fd);
    }

    return removed;
}
