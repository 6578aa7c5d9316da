#include "platform/OwnedFolder.h"
#include "platform/FileLock.h"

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
    int openFolder (const juce::String& path)
    {
        return ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    }

    /** True when path still names the folder open on fd: a folder that another process removed
        (and perhaps made again under the same name) while this one waited for its lock fails.
    */
    bool pathNamesOpenFolder (const juce::String& path, int fd)
    {
        struct stat held {}, named {};
        return ::fstat (fd, &held) == 0 && ::lstat (path.toRawUTF8(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    }

    bool isClaimName (const juce::String& name, const juce::String& prefix)
    {
        return name.length() == prefix.length() + 1 + randomCharacters && name.startsWith (prefix + "-");
    }
}

OwnedFolder::~OwnedFolder()
{
    release();
}

bool OwnedFolder::claim (const juce::File& parent, const juce::String& prefix)
{
    release();

    if (! parent.isDirectory() && ! parent.createDirectory())
        return false;

    for (int attempt = 0; attempt < maxClaimAttempts; ++attempt)
    {
        std::string pattern = parent.getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

        if (::mkdtemp (pattern.data()) == nullptr)
            return false;

        const auto path = juce::String::fromUTF8 (pattern.c_str());
        const int fd = openFolder (path);

        if (fd < 0)
            continue;

        // Between mkdtemp and the lock, another process's removeAbandoned may have found the new
        // folder unlocked and removed it: then it is made again under a new name.
        if (FileLock::lockExclusively (fd, true) && pathNamesOpenFolder (path, fd))
        {
            lockFd = fd;
            folder = juce::File (path);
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
    folder.deleteRecursively (false);
    ::close (lockFd);
    lockFd = -1;
    folder = juce::File();
}

int OwnedFolder::removeAbandoned (const juce::File& parent, const juce::String& prefix)
{
    std::vector<juce::String> names;

    if (auto* listing = ::opendir (parent.getFullPathName().toRawUTF8()))
    {
        while (auto* entry = ::readdir (listing))
        {
            const auto name = juce::String::fromUTF8 (entry->d_name);

            if (isClaimName (name, prefix))
                names.push_back (name);
        }

        ::closedir (listing);
    }

    int removed = 0;

    for (const auto& name : names)
    {
        const auto path = parent.getChildFile (name).getFullPathName();
        const int fd = openFolder (path);

        if (fd < 0)
            continue;

        if (FileLock::lockExclusively (fd, false) && pathNamesOpenFolder (path, fd))
        {
            juce::File (path).deleteRecursively (false);
            ++removed;
        }

        ::close (fd);
    }

    return removed;
}
