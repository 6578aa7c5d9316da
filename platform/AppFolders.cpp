#include "platform/AppFolders.h"

namespace AppFolders
{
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
    const auto cacheHome = juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});

    if (juce::File::isAbsolutePath (cacheHome))
        return juce::File (cacheHome).getChildFile ("Morvane");

    return juce::File ("~/.cache").getChildFile ("Morvane");
}

juce::File getPictureCacheFile()
{
    return getCacheFolder().getChildFile ("origBeforeEdit.tmp");
}

void removeStalePictureCache()
{
    for (const auto& file : { getPictureCacheFile(), getApplicationFolder().getChildFile ("origBeforeEdit.tmp") })
        if (file.existsAsFile())
            file.deleteFile();
}

juce::File getRuntimeFolder()
{
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

    if (juce::File::isAbsolutePath (runtime))
    {
        const juce::File folder (runtime);

        if (folder.isDirectory())
            return folder;
    }

    return getApplicationFolder();
}
}
