#include "platform/AppFolders.h"

#include "platform/NativePath.h"
#include "platform/OwnedFolder.h"
#include "platform/RegularFile.h"

#include <cstdlib>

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
}

juce::File getUserDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File getApplicationFolder()
{
    return getUserDataFolder().getChildFile ("Morvane");
}

juce::File getCrashDumpFolder()
{
    return getUserDataFolder().getChildFile ("QuorbixCommon").getChildFile ("CrashDumps");
}

juce::File getCacheFolder()
{
    const auto cacheHome = NativePath::toText (std::getenv ("XDG_CACHE_HOME"));

    if (juce::File::isAbsolutePath (cacheHome))
        return juce::File (cacheHome).getChildFile ("Morvane");

    return juce::File ("~/.cache").getChildFile ("Morvane");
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

    return cache.folder.getFolder().getChildFile (pictureCacheName);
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

    for (const auto& file : { getCacheFolder().getChildFile (pictureCacheName), getApplicationFolder().getChildFile (pictureCacheName) })
        if (NativePath::isFile (file))
            NativePath::removeFile (file);
}

juce::File getRuntimeFolder()
{
    const auto runtime = NativePath::toText (std::getenv ("XDG_RUNTIME_DIR"));

    if (juce::File::isAbsolutePath (runtime))
    {
        const juce::File folder (runtime);

        if (NativePath::isFolder (folder))
            return folder;
    }

    return getApplicationFolder();
}

//==============================================================================
juce::File getPicturesFolder()
{
    const auto home = NativePath::getHomeFolder();

    if (home == juce::File())
        return {};

    // The desktop's own list of user folders: a small text file, each line KEY="value".
    juce::MemoryBlock bytes;
    const auto list = home.getChildFile (".config").getChildFile ("user-dirs.dirs");

    if (RegularFile::read (list, 64 * 1024, bytes) == RegularFile::Status::ok)
    {
        juce::StringArray lines;
        lines.addLines (NativePath::toText (static_cast<const char*> (bytes.getData()), bytes.getSize()));

        for (const auto& line : lines)
        {
            const auto trimmed = line.trimStart();

            if (! trimmed.startsWith ("XDG_PICTURES_DIR"))
                continue;

            const auto value = trimmed.fromFirstOccurrenceOf ("=", false, false).trim().unquoted()
                                   .replace ("$HOME", home.getFullPathName());
            const auto folder = NativePath::isAbsolute (value) ? NativePath::resolve (value) : juce::File();

            if (NativePath::isFolder (folder))
                return folder;
        }
    }

    return home.getChildFile ("Pictures");
}
}
