#include "platform/AppFolders.h"

#include "platform/NativePath.h"
#include "platform/OwnedFolder.h"
#include "platform/RegularFile.h"

#include <cstdlib>
#include <cstdio>
#include <sys/un.h>

namespace AppFolders
{
namespace
{
    constexpr const char* pictureCacheName = "origBeforeEdit.tmp";
    constexpr const char* processFolderPrefix = "run";

    /** This process's picture cache folder. Its destructor, at a normal end of the process,
        removes the folder; a killed process leaves it to the next removeAbandoned. */
    struct ProcessPictureCache
    {
        OwnedFolder folder;
        bool wanted = true;
    };

    ProcessPictureCache& processPictureCache()
    {
        static ProcessPictureCache cache;
        return cache;
    }

    /** user-dirs.dirs is a few lines; anything much larger is not one. */
    constexpr std::int64_t maxUserDirsBytes = 1 << 16;

    /** An environment variable naming a folder: its value when that is an absolute path (a
        relative one is ignored, as the base-directory rules say).
    */
    juce::File absoluteFromEnvironment (const char* name)
    {
        const auto value = NativePath::environment (name);
        return NativePath::isAbsolute (value) ? NativePath::resolve (value) : juce::File();
    }

    /** The single-instance socket's name in the runtime folder: "Morvane-" and the 64-bit
        FNV-1a hash of the per-user folder's path bytes, in 16 hexadecimal digits.
    */
    std::string socketNameInRuntimeFolder()
    {
        std::uint64_t hash = 0xcbf29ce484222325ull;

        for (const auto byte : NativePath::toBytes (getApplicationFolder()))
            hash = (hash ^ (unsigned char) byte) * 0x100000001b3ull;

        char name[40];
        std::snprintf (name, sizeof (name), "Morvane-%016llx.socket", (unsigned long long) hash);
        return name;
    }

    constexpr std::size_t socketNameBytes = sizeof ("Morvane-0123456789abcdef.socket") - 1;

    /** $XDG_RUNTIME_DIR when it names an existing folder by an absolute path that a socket's
        name fits after; else an empty File.
    */
    juce::File runtimeFromEnvironment()
    {
        const auto runtime = absoluteFromEnvironment ("XDG_RUNTIME_DIR");
        const auto fits = NativePath::toBytes (runtime).size() + 1 + socketNameBytes < sizeof (sockaddr_un::sun_path);
        return fits && NativePath::isFolder (runtime) ? runtime : juce::File();
    }

    /** A base folder: the variable's absolute path, else the home folder's entry fallbackInHome
        (an empty File when no home folder is known either).
    */
    juce::File baseFolder (const char* variable, const char* fallbackInHome)
    {
        if (const auto named = absoluteFromEnvironment (variable); named != juce::File())
            return named;

        const auto home = NativePath::getHomeFolder();
        return home != juce::File() ? NativePath::resolve (fallbackInHome, home) : juce::File();
    }
}

juce::File getUserFolder (const juce::String& key, const juce::String& fallbackInHome)
{
    const auto home = NativePath::getHomeFolder();

    if (home == juce::File())
        return {};

    juce::MemoryBlock bytes;

    if (RegularFile::read (NativePath::child (getUserDataFolder(), "user-dirs.dirs"), maxUserDirsBytes, bytes) == RegularFile::Status::ok)
    {
        juce::StringArray lines;
        lines.addLines (NativePath::toText (static_cast<const char*> (bytes.getData()), bytes.getSize()));

        for (const auto& entry : lines)
        {
            const auto line = entry.trimStart();

            if (! line.startsWith (key))
                continue;

            // XDG_PICTURES_DIR="$HOME/Pictures": the same steps as the framework's, in the same order.
            const auto value = line.replace ("$HOME", home.getFullPathName())
                                   .fromFirstOccurrenceOf ("=", false, false)
                                   .trim().unquoted();

            if (NativePath::isAbsolute (value))
                if (const auto folder = NativePath::resolve (value); NativePath::isFolder (folder))
                    return folder;
        }
    }

    return NativePath::resolve (fallbackInHome, home);
}

juce::File getUserDataFolder()
{
    return baseFolder ("XDG_CONFIG_HOME", ".config");
}

juce::File getDataHomeFolder()
{
    return baseFolder ("XDG_DATA_HOME", ".local/share");
}

juce::File getPicturesFolder()
{
    return getUserFolder ("XDG_PICTURES_DIR", "Pictures");
}

juce::File getDocumentsFolder()
{
    return getUserFolder ("XDG_DOCUMENTS_DIR", "Documents");
}

juce::File getApplicationFolder()
{
    return NativePath::child (getUserDataFolder(), "Morvane");
}

juce::File getCrashDumpFolder()
{
    return NativePath::child (NativePath::child (getUserDataFolder(), "QuorbixCommon"), "CrashDumps");
}

juce::File getCacheFolder()
{
    return NativePath::child (baseFolder ("XDG_CACHE_HOME", ".cache"), "Morvane");
}

juce::File getPictureCacheFile()
{
    auto& cache = processPictureCache();

    if (! cache.wanted)
        return {};

    const auto parent = getCacheFolder();
    const auto& held = cache.folder.getFolder();

    if (! cache.folder.isClaimed() || held.getParentDirectory() != parent || ! NativePath::isFolder (held))
    {
        cache.folder.release();
        OwnedFolder::removeAbandoned (parent, processFolderPrefix);

        if (! cache.folder.claim (parent, processFolderPrefix))
            return {};
    }

    return NativePath::child (cache.folder.getFolder(), pictureCacheName);
}

void setKeepsPictureCache (bool shouldKeep)
{
    auto& cache = processPictureCache();
    cache.wanted = shouldKeep;

    if (! shouldKeep)
        cache.folder.release();
}

bool keepsPictureCache()
{
    return processPictureCache().wanted;
}

void releasePictureCache()
{
    processPictureCache().folder.release();
}

void removeStalePictureCache()
{
    OwnedFolder::removeAbandoned (getCacheFolder(), processFolderPrefix);

    for (const auto& file : { NativePath::child (getCacheFolder(), pictureCacheName), NativePath::child (getApplicationFolder(), pictureCacheName) })
        if (NativePath::isFile (file))
            NativePath::removeFile (file);
}

juce::File getRuntimeFolder()
{
    const auto runtime = runtimeFromEnvironment();
    return runtime != juce::File() ? runtime : getApplicationFolder();
}

juce::File getSocketFile()
{
    const auto runtime = runtimeFromEnvironment();
    return runtime != juce::File() ? NativePath::child (runtime, socketNameInRuntimeFolder())
                                   : NativePath::child (getApplicationFolder(), "Morvane.socket");
}

void unsetIgnoredVariables()
{
    for (const auto* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        if (absoluteFromEnvironment (name) == juce::File())
            ::unsetenv (name);

    if (runtimeFromEnvironment() == juce::File())
        ::unsetenv ("XDG_RUNTIME_DIR");
}
}
