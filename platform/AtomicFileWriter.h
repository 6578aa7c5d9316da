#pragma once

#include "platform/HeldFolder.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>

/** Writes a file so that what it replaces survives every failure.

    The bytes go to a new temporary file in the target's own folder, named ".morvane-" + eight
    characters + ".tmp" (hidden, and short whatever the target's name): five random characters
    from [a-z0-9] and three that a keyed hash of those five gives, so that a name this program
    made is told from one that merely looks alike. The writer holds a lock (flock) on its
    temporary while it lives; opening a writer removes the temporaries in the folder that this
    program made (name and check characters), that belong to this user, and whose lock nobody
    holds: their writers were killed. Nothing else in the folder is ever touched.

    A target that is a symbolic link (a settings file kept in a dotfiles folder) is written
    through: the file at the end of the chain of links gets the new bytes, its temporary lies in
    that file's folder, and the link stays a link. A link leading nowhere gets the file it names.
    Names are the system's alone: the target's folder is opened by its path, and each link's
    text is taken from the folder the link lies in (openat, readlinkat), so links on the way are
    followed, ".." is the parent of the folder the system reached (never a name dropped as
    text), ".." at "/" stays at "/", and a relative name never depends on the current folder.
    Only a regular file (or nothing) is ever replaced: a target that is, or leads to, a device, a
    fifo or a socket (a settings file linked to /dev/null) is refused, "it is not a regular file",
    before anything is made or swept in its folder, and the node stays as it was.

    commit() flushes the temporary, fsyncs it, closes it and renames it over the target, then
    fsyncs the folder, so after a power loss the target holds either the old bytes or the new
    ones, never an empty or half-written file. commitAsNewFile() instead claims the first of a
    series of names that nothing holds yet, never replacing anything (for writers that must not
    overwrite, even when other processes claim names in the same folder at the same time).
    Until a commit succeeds the target is untouched; a writer destroyed without a successful
    commit removes its temporary.

    The target's folder is opened once, by open(): the temporary is made, renamed and removed
    relative to that handle (openat, renameat2, unlinkat), so when the folder is moved or renamed
    during the write the file still lands in it, under its new path (which getCommittedFile()
    then names), and a failed write leaves nothing there either.

    A folder held since earlier (setFolder: a job opens its output's folder when it starts) is
    used in place of the one open() would open by the path: the file lands in it wherever it
    has been moved since.

    A file the program must never change (protect: the render tool's input) is never replaced:
    a write whose target is it, or leads to it, fails "it is the input PATH" (or "it leads to
    the input PATH") when it is opened, and the file the rename would land on is compared with
    it again right before the rename, so a link put at the target's name meanwhile is refused
    too, and the protected file kept.

    A target that is a folder is refused (never replaced), as is a target whose folder is
    missing or is not a folder. (commitAsNewFile replaces nothing: for it a device or fifo at
    the first name is a name taken, as a file is.) Every failure comes back as a failed juce::Result whose message
    names the file and gives the system's reason ("Permission denied", "No space left on
    device", "Not a directory" ...).

    A temporary that cannot be removed after a failure (its folder made read-only under it) is
    emptied and named at the end of the failure's message: "...: Permission denied; the
    temporary PATH could not be removed (Permission denied)". A later writer in that folder
    sweeps it once its writer is gone.

    In a program that armed OutputSignals (a command-line program writing one file), the
    temporary is made, renamed and removed inside OutputSignals steps, so a signal that ends the
    program removes it and never comes between a rename and the note that the output is whole.
    The program's line for the file (the LineForOutput a commit is given) is settled in the step
    of the rename while the folder is where the line says, and settled again, naming the file
    where it now is, when the folder has been moved before the commit ends; getCommittedFile()
    names the same place. A temporary that cannot be removed stays noted, so that a signal
    later empties and names it.

    A new file gets the usual permissions (0666 less the process umask); a replaced file keeps
    the permission bits it had.

    Thread: one writer belongs to one thread; distinct writers, even for the same folder and in
    different processes, are independent.
*/
class AtomicFileWriter
{
public:
    /** Prepares a write of target; nothing is created until open(). */
    explicit AtomicFileWriter (const juce::File& target);

    /** Removes the temporary file unless commit() succeeded. */
    ~AtomicFileWriter();

    AtomicFileWriter (const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator= (const AtomicFileWriter&) = delete;

    /** Makes open() use folder (the target's folder, held since earlier) in place of opening
        the folder by the target's path. Only for a writer that commits with commitAsNewFile:
        its target's own name is never followed through links. Call before open().
    */
    void setFolder (std::shared_ptr<const HeldFolder> folder) { heldFolder = std::move (folder); }

    /** Checks the target, removes the abandoned temporaries in its folder and creates (and
        locks) the temporary file.
        @returns ok, or the reason the file cannot be written (the target is a folder or leads
                 to anything but a regular file, its folder is missing, the system refused to
                 create the temporary)
    */
    juce::Result open();

    /** The stream into the temporary file (buffered); nullptr before a successful open(). A write
        that the system refuses returns false, and the first such failure is what commit() reports.
        setPosition() moves it within the temporary (past its end leaves zero bytes between), so
        a writer may patch what it wrote earlier (a TIFF's offsets) while it streams the rest.
    */
    juce::OutputStream* getStream() noexcept;

    /** Makes the line that names an output once it is whole ("morvane: wrote PATH\n"), for
        OutputSignals::noteOutputWhole. Called outside any step; may allocate.
    */
    using LineForOutput = std::function<std::string (const juce::File& output)>;

    /** Flushes, fsyncs and closes the temporary, then renames it over the target (over what the
        target's links lead to, for a link).
        @param lineFor  in an armed program, the line that names the file written (for a link,
                        the link's path); null: the general line
        @returns ok, or the first failure's reason (the temporary is then removed and the target
                 left as it was)
    */
    juce::Result commit (const LineForOutput& lineFor = {});

    /** Gives the n-th name to try when committing without replacing (n counts from 0). */
    using NameSeries = std::function<juce::File (int n)>;

    /** Flushes, fsyncs and closes the temporary, then gives it the first of nameFor (0),
        nameFor (1) ... that nothing holds yet: no file, folder or link, a dangling link
        included. A name is claimed atomically (renameat2 with RENAME_NOREPLACE, or link then
        unlink where the file system lacks it), so two writers never get the same name and
        nothing is ever replaced. A link counts as a name taken, never as a way through: a writer
        that commits this way is made through writeNewFile, whose temporary lies beside the names.

        @param nameFor   the names to try, all in the target's folder (only their file names are
                         used, in the folder the writer opened)
        @param maxNames  how many names to try before giving up
        @param lineFor   in an armed program, the line that names the file written (see commit)
        @returns ok (getCommittedFile() then names the file written), or the failure's reason
                 (the temporary is then removed)
    */
    juce::Result commitAsNewFile (const NameSeries& nameFor, int maxNames, const LineForOutput& lineFor = {});

    /** The file the last successful commit wrote, in the folder's path as the commit ended
        (empty before one). */
    juce::File getCommittedFile() const { return committedFile; }

    /** The temporary file's path (empty before open()); for tests. */
    juce::File getTemporaryFile() const;

    /** The whole sequence in one call: open, writeContents into the stream, commit.

        @param target         the file to write or replace
        @param writeContents  writes the bytes; returns false when it could not produce them
        @param whatFailed     the reason given when writeContents returns false while the stream
                              itself reported no failure (for example "the picture could not be
                              encoded")
        @returns ok, or a failed result naming the file and the reason
    */
    static juce::Result write (const juce::File& target,
                               const std::function<bool (juce::OutputStream&)>& writeContents,
                               const juce::String& whatFailed = "the data could not be written");

    /** The same as write, committed with commitAsNewFile: never replaces anything.
        @param written  receives the file written (empty on failure)
        @param folder   the folder held since earlier (setFolder), or null
        @param lineFor  the line that names the file written (commitAsNewFile)
    */
    static juce::Result writeNewFile (const NameSeries& nameFor, int maxNames,
                                      const std::function<bool (juce::OutputStream&)>& writeContents,
                                      const juce::String& whatFailed, juce::File& written,
                                      std::shared_ptr<const HeldFolder> folder = {}, const LineForOutput& lineFor = {});

    /** From now on no writer of this process replaces file (the file its path names now, through
        links: its device and inode), whatever name or link leads to it: open() and commit() fail
        with "it is NAME PATH", or "it leads to NAME PATH" for a target that is a link.
        @param file    the file to keep as it is (it takes the place of any protected before); an
                       empty File protects none from now on
        @param name    how the failure calls it ("the input")
        @returns false when file cannot be looked at (then none is protected)
    */
    static bool protect (const juce::File& file, const juce::String& name);

    /** Removes the temporaries in folder whose writers are gone: regular files of this user
        whose name this program made (see the class comment) and whose lock is free.
        @returns how many were removed
    */
    static int removeAbandonedTemporaries (const juce::File& folder);

    /** Every temporary's name is temporaryPrefix, eight characters from [a-z0-9] (five random,
        three checking them), temporarySuffix. */
    static constexpr const char* temporaryPrefix = ".morvane-";
    static constexpr const char* temporarySuffix = ".tmp";

    /** Test hook: called with the temporary's path on the writing thread once open() has made
        it, before any byte is written (null: nothing).
    */
    static std::function<void (const juce::File& temporary)> afterOpeningForTests;

    /** Where insideStepForTests is called. */
    enum class StepPoint
    {
        temporaryMade,   ///< the temporary exists, not yet noted for OutputSignals
        renaming,        ///< the line is made, the temporary about to be renamed
        renamed,         ///< the output has its name, not yet noted whole
        syncingFolder    ///< noted whole, its folder about to be synced (outside any step)
    };

    /** Test hook: called on the writing thread at each point, inside the OutputSignals step
        that holds it for the first three (null: nothing). A test raises a signal there, or moves
        the folder.
    */
    static std::function<void (StepPoint)> insideStepForTests;

private:
    class FileDescriptorStream;

    juce::File target;
    juce::File temporary, committedFile;
    std::string landingName;     // where commit() puts the bytes: the target's name, or the name its links lead to, in folderFd
    std::string temporaryName;   // the temporary's name in the folder
    std::unique_ptr<FileDescriptorStream> stream;
    int folderFd = -1; // the folder of what is written (the target's, or that of what its links lead to), opened once by open()
    bool writtenThroughLink = false;
    int lockFd = -1;   // the lock on the temporary, held until it is committed or removed
    bool committed = false;
    bool followsLinks = true;   // off for writers that commit as a new file
    int signalNote = 0;         // the temporary as OutputSignals knows it
    std::shared_ptr<const HeldFolder> heldFolder;
    std::string settledFolder;  // the folder's path (bytes) that committedFile and the settled line name

    juce::Result failure (const juce::String& reason) const;
    juce::Result discardAndFail (const juce::String& reason);
    juce::Result closeTemporary();
    struct FolderPath;
    juce::File fileIn (const FolderPath& folder, const juce::String& name) const;
    void finishCommit (const juce::File& written, const std::string& name, const LineForOutput& lineFor, bool lineSettled);
    bool renamedWhole (const std::string& line, const FolderPath& namedIn);
    void settleWhereItIs (const std::string& name, const LineForOutput& lineFor, bool lineSettled);
    juce::String discardTemporary();   // empty, or "; the temporary PATH could not be removed (REASON)"
    void closeFolder();
    juce::String refusalForProtectedFile() const;
    static juce::Result writeWith (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writeContents,
                                   const juce::String& whatFailed, bool replaces, std::shared_ptr<const HeldFolder> folder,
                                   const std::function<juce::Result (AtomicFileWriter&)>& commitIt);
};
