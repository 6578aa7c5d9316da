#pragma once

#include <juce_core/juce_core.h>

/** The per-user folders of the program.

    Everything follows the framework's user application-data location (~/.config of the
    HOME folder), so a process started with its own HOME gets folders of its own. Nothing
    here creates a folder, except this process's picture cache folder; callers create what they
    write into.

    Thread: the picture-cache functions belong to the message thread (or the batch job's one
    thread); the others may run anywhere.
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

    /** This process's own picture cache file: "origBeforeEdit.tmp" in a folder of the cache
        folder that belongs to this process alone ("run-" and six characters, locked while the
        process lives; see OwnedFolder), so processes never read or delete each other's picture.

        The first call (and the first after the cache folder changed or the process's folder
        was removed) makes the folder, after removing the folders of processes that are gone.
        @returns the file (it exists once a picture was written), or an empty File when this
                 process keeps no picture cache (setKeepsPictureCache) or the folder cannot be made
    */
    juce::File getPictureCacheFile();

    /** Whether this process keeps a picture cache file (it does unless told otherwise). A
        process that keeps its picture in memory (the batch job) turns it off: getPictureCacheFile
        then answers an empty File, and the folder held so far is removed.
    */
    void setKeepsPictureCache (bool shouldKeep);
    bool keepsPictureCache();

    /** Removes this process's picture cache folder with its file; the next getPictureCacheFile
        makes a new one. The folder also goes when the process ends normally.
    */
    void releasePictureCache();

    /** Removes what killed runs left in the cache: the folders of processes that are gone, and
        the one shared "origBeforeEdit.tmp" that earlier versions kept in the cache folder and in
        the program's per-user folder. Call it only while no other instance runs (the
        single-instance lock is held), for the sake of that shared file.
    */
    void removeStalePictureCache();

    /** The folder for the single-instance socket: $XDG_RUNTIME_DIR when it names an existing
        folder, else the program's per-user folder.
    */
    juce::File getRuntimeFolder();

    //==============================================================================
    /** The user's pictures folder, found as the desktop's user folders say: the value of
        XDG_PICTURES_DIR in ~/.config/user-dirs.dirs ("$HOME" standing for the home folder) when
        it names a folder, else "Pictures" in the home folder. Read under the names' own bytes
        (NativePath), whatever HOME and the file hold. It may not exist; an empty File when
        there is no home folder.
    */
    juce::File getPicturesFolder();
}
