#pragma once

#include <juce_core/juce_core.h>

/** The per-user folders of the program.

    Everything follows the framework's user application-data location (~/.config of the
    HOME folder), so a process started with its own HOME gets folders of its own. Nothing
    here creates a folder; callers create what they write into.
*/
namespace AppFolders
{
    /** The user's application-data folder (the framework's userApplicationDataDirectory). */
    juce::File getUserDataFolder();

    /** The program's own per-user folder: the child "Morvane" of the application-data folder.
        It holds the settings file, the preset folders and the lock file.
    */
    juce::File getApplicationFolder();

    /** Where crash reports go: "QuorbixCommon/CrashDumps" under the application-data folder. */
    juce::File getCrashDumpFolder();

    /** The program's cache folder: "Morvane" in $XDG_CACHE_HOME when that is an absolute path,
        else in ~/.cache. What lies there can be made again; nothing there is kept for the user.
    */
    juce::File getCacheFolder();

    /** The cache file "origBeforeEdit.tmp" in the cache folder: the full-size picture as it was
        opened, read back by the crop.
    */
    juce::File getPictureCacheFile();

    /** Removes the picture cache file a killed run left behind, in the cache folder and where
        earlier versions kept it (the program's per-user folder). Call it only while no other
        instance runs (the single-instance lock is held).
    */
    void removeStalePictureCache();

    /** The folder for the single-instance socket: $XDG_RUNTIME_DIR when it names an existing
        folder, else the program's per-user folder.
    */
    juce::File getRuntimeFolder();
}
