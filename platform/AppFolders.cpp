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
