#pragma once

#include <juce_core/juce_core.h>

/** The per-user folders of the program.

    They follow the XDG base directories: $XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_CACHE_HOME and
    $XDG_RUNTIME_DIR when they hold an absolute path (a relative or empty value is ignored), else
    their folders in the user's home folder (NativePath::getHomeFolder: $HOME, else the password
    database), so a process started with its own HOME gets folders of its own. The pictures and
    documents folders are the lines of user-dirs.dirs in the configuration folder naming an
    existing folder, else a fixed folder in the home folder. Every name is read under its own
    bytes (NativePath): a variable, a home folder or an entry of user-dirs.dirs that is not UTF-8
    names the folder it names. Nothing here creates a folder, except this process's picture
    cache folder; callers create what they write into.

    Thread: the picture-cache functions belong to the message thread (or the batch job's one
    thread); the others may run anywhere.
*/
namespace AppFolders
{
    /** The user's application-data (configuration) folder: $XDG_CONFIG_HOME, else ~/.config. */
    juce::File getUserDataFolder();

    /** The user's data folder: $XDG_DATA_HOME, else ~/.local/share. */
    juce::File getDataHomeFolder();

    /** The user's pictures folder: the XDG_PICTURES_DIR line of user-dirs.dirs, else
        ~/Pictures, whether or not that exists.
    */
    juce::File getPicturesFolder();

    /** The user's documents folder: the XDG_DOCUMENTS_DIR line of user-dirs.dirs, else
        ~/Documents, whether or not that exists.
    */
    juce::File getDocumentsFolder();

    /** A folder named in user-dirs.dirs of the configuration folder (getUserDataFolder): the first
        line that begins with key (after leading white space) whose value, after the "=",
        trimmed and unquoted, with "$HOME" replaced by the home folder, is an absolute path
        naming an existing folder; else the home folder's entry fallbackInHome ("Pictures").
        @returns an empty File when no home folder is known
    */
    juce::File getUserFolder (const juce::String& key, const juce::String& fallbackInHome);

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
        folder whose path leaves room for the socket's name within a socket address, else the
        program's per-user folder.
    */
    juce::File getRuntimeFolder();

    /** Where the window of these settings listens for later launches: in $XDG_RUNTIME_DIR (as
        getRuntimeFolder takes it) under a name made from the path of the program's per-user
        folder, "Morvane-" and 16 hexadecimal digits of its hash, so that windows of different
        settings folders sharing one runtime folder each keep a socket of their own (as each
        keeps its own lock); "Morvane.socket" in the per-user folder when there is no runtime
        folder to use.
    */
    juce::File getSocketFile();

    /** Unsets the variables above that this process ignores: $XDG_CONFIG_HOME, $XDG_DATA_HOME
        and $XDG_CACHE_HOME when they hold no absolute path, $XDG_RUNTIME_DIR when it names no
        existing folder or one too long for the socket. The programs this process starts (its
        own, and those the framework starts by itself) then take the folders it takes, rather
        than make folders of their own where it never looks (a relative $XDG_RUNTIME_DIR made
        "rel/dir/dconf/user" in the current folder, a 4,020-byte one a "dconf/user" under it). Call it once at start, before any other thread runs: it changes the
        process's environment.
    */
    void unsetIgnoredVariables();
}
