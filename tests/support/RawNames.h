#pragma once

#include "platform/NativePath.h"

#include <juce_core/juce_core.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

/** Files made, read and listed by their raw bytes, as another program would: what a test sees
    here is what the system holds under a name, whatever the framework makes of it.
*/
namespace RawNames
{
    /** The folder names a subsystem's table runs through: a Latin-1 byte that is not UTF-8
        ("\xe0." is the sequence that overran the framework's text), a leading "~" (a name, never
        a home folder) and both at once.
    */
    inline std::vector<std::string> hostileFolderNames()
    {
        return { "pr\xe9sets\xe0.", "~presets", "~caf\xe9" };
    }

    /** The path of name under folder, as bytes. */
    inline std::string join (const juce::File& folder, const std::string& name)
    {
        return NativePath::toBytes (folder) + "/" + name;
    }

    /** The file the framework's text names for these bytes. */
    inline juce::File file (const std::string& path)
    {
        return juce::File (NativePath::toText (path.data(), path.size()));
    }

    inline bool makeFolder (const std::string& path)
    {
        return ::mkdir (path.c_str(), 0755) == 0;
    }

    /** Writes bytes to a new or existing file. */
    inline bool write (const std::string& path, const std::string& bytes)
    {
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

        if (fd < 0)
            return false;

        const bool written = ::write (fd, bytes.data(), bytes.size()) == (ssize_t) bytes.size();
        return ::close (fd) == 0 && written;
    }

    inline bool write (const std::string& path, const juce::MemoryBlock& bytes)
    {
        return write (path, std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));
    }

    /** The file's bytes; empty when it cannot be read. */
    inline std::string read (const std::string& path)
    {
        std::string bytes;
        const int fd = ::open (path.c_str(), O_RDONLY);

        if (fd < 0)
            return bytes;

        char buffer[65536];

        for (ssize_t n; (n = ::read (fd, buffer, sizeof (buffer))) > 0;)
            bytes.append (buffer, (size_t) n);

        ::close (fd);
        return bytes;
    }

    /** True when something (a link included, followed or not) has the path. */
    inline bool exists (const std::string& path)
    {
        struct stat info {};
        return ::lstat (path.c_str(), &info) == 0;
    }

    /** The names a folder holds, as bytes ("." and ".." left out). */
    inline std::set<std::string> namesIn (const std::string& folder)
    {
        std::set<std::string> names;

        if (auto* dir = ::opendir (folder.c_str()))
        {
            while (auto* entry = ::readdir (dir))
                if (std::string (entry->d_name) != "." && std::string (entry->d_name) != "..")
                    names.insert (entry->d_name);

            ::closedir (dir);
        }

        return names;
    }
}
