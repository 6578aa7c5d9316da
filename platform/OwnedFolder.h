#pragma once

#include <juce_core/juce_core.h>

/** A folder that belongs to one running process, inside a folder that several processes share.

    claim() makes a new folder named prefix + "-" + six random characters and holds an exclusive
    lock (flock) on it for as long as this object holds the claim. The system drops the lock of a
    process that ends in any way, killed ones included, so a folder of that prefix whose lock is
    free was left by a process that is gone: removeAbandoned() removes such folders with what
    they hold, and never a folder whose owner still runs.

    Thread: one object belongs to one thread; removeAbandoned may run anywhere.
*/
class OwnedFolder
{
public:
    /** Nothing claimed. */
    OwnedFolder() = default;

    /** release(). */
    ~OwnedFolder();

    OwnedFolder (const OwnedFolder&) = delete;
    OwnedFolder& operator= (const OwnedFolder&) = delete;

    /** Releases what this object holds, then makes and locks a new folder in parent (which is
        created when missing).
        @param parent  the shared folder
        @param prefix  the start of the folder's name (a bare name, no separators)
        @returns false when the folder cannot be made or locked; nothing is then held
    */
    bool claim (const juce::File& parent, const juce::String& prefix);

    /** True while a folder is held. */
    bool isClaimed() const noexcept { return lockFd >= 0; }

    /** The folder held, or an empty File. */
    const juce::File& getFolder() const noexcept { return folder; }

    /** Deletes the folder with everything in it (links are removed, never followed) and drops
        the lock. Does nothing when nothing is held.
    */
    void release();

    /** Removes every folder in parent named prefix + "-" + six characters whose lock nobody
        holds. Folders of other names, links and plain files are left alone.
        @returns the number of folders removed
    */
    static int removeAbandoned (const juce::File& parent, const juce::String& prefix);

private:
    int lockFd = -1;
    juce::File folder;
};
