#include "platform/AtomicFileWriter.h"
#include "platform/FileLock.h"
#include "platform/NativePath.h"
#include "platform/OutputSignals.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::String systemReason (int error)
    {
        return juce::String (std::strerror (error));
    }

    constexpr int maxNameAttempts = 100;
    constexpr size_t streamBufferBytes = 65536;
    constexpr int maxLinksFollowed = 40;
    constexpr const char* folderRefusal = "it is a folder";
    constexpr const char* nodeRefusal = "it is not a regular file";

    /** A temporary's eight characters: five random ones, then three that a keyed hash of those
        five gives, so that the sweep tells the names this program made from names that merely
        look alike (a user's ".morvane-notes123.tmp" stays).
    */
    constexpr int randomCharacters = 5;
    constexpr int checkCharacters = 3;
    constexpr const char* tagAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

    std::string checkCharactersFor (const char* random)
    {
        std::uint32_t hash = 2166136261u;   // FNV-1a over a key, then the random characters

        for (const char* p = "morvane temporary"; *p != 0; ++p)
            hash = (hash ^ (std::uint8_t) *p) * 16777619u;

        for (int i = 0; i < randomCharacters; ++i)
            hash = (hash ^ (std::uint8_t) random[i]) * 16777619u;

        std::string check;

        for (int i = 0; i < checkCharacters; ++i, hash /= 36)
            check += tagAlphabet[hash % 36];

        return check;
    }

    std::string makeTag (juce::Random& random)
    {
        std::string tag;

        for (int i = 0; i < randomCharacters; ++i)
            tag += tagAlphabet[random.nextInt (36)];

        return tag + checkCharactersFor (tag.c_str());
    }

    bool isTemporaryName (const char* name)
    {
        const auto prefixBytes = std::strlen (AtomicFileWriter::temporaryPrefix);
        const auto suffixBytes = std::strlen (AtomicFileWriter::temporarySuffix);
        const auto tagBytes = (size_t) (randomCharacters + checkCharacters);

        if (std::strlen (name) != prefixBytes + tagBytes + suffixBytes
            || std::strncmp (name, AtomicFileWriter::temporaryPrefix, prefixBytes) != 0
            || std::strcmp (name + prefixBytes + tagBytes, AtomicFileWriter::temporarySuffix) != 0)
            return false;

        const char* tag = name + prefixBytes;

        for (size_t i = 0; i < tagBytes; ++i)
            if (std::strchr (tagAlphabet, tag[i]) == nullptr)
                return false;

        return checkCharactersFor (tag).compare (0, (size_t) checkCharacters, tag + randomCharacters, (size_t) checkCharacters) == 0;
    }

    /** Opens the folder part of a path (everything before its last "/", or "/" itself) for use
        as the base of the *at calls, relative to base when the path is relative. The system
        resolves it: links on the way are followed and ".." is the parent of the folder a link
        names, and ".." at "/" stays at "/".
        @returns the descriptor, or -1 with errno set
    */
    int openFolderOf (int base, const std::string& path, std::size_t slash)
    {
        const auto folder = slash == 0 ? std::string ("/") : path.substr (0, slash);
        return ::openat (base, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }

    /** The last part of a path after its last "/"; "." when the path ends in "/" (the folder
        itself, which a file never replaces).
    */
    std::string lastPartOf (const std::string& path, std::size_t slash)
    {
        const auto name = slash == std::string::npos ? path : path.substr (slash + 1);
        return name.empty() ? std::string (".") : name;
    }

    /** Moves folderFd and name to where a write of name in folderFd lands: name itself, or, when
        it is a link, the end of its chain of links (a link leading nowhere gives the name it
        names, which the write creates). Each link's text is taken from the folder the link lies
        in, by the system, never joined or shortened as text.
        @returns 0, or the errno (ELOOP for a chain longer than the system would follow); folderFd
                 is then still a descriptor the caller closes
    */
    int followLinks (int& folderFd, std::string& name)
    {
        for (int followed = 0; followed <= maxLinksFollowed; ++followed)
        {
            struct stat info {};

            if (::fstatat (folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISLNK (info.st_mode))
                return 0;

            std::string text (PATH_MAX, '\0');
            const auto length = ::readlinkat (folderFd, name.c_str(), text.data(), text.size());

            if (length <= 0 || (std::size_t) length >= text.size())
                return length < 0 ? errno : ENAMETOOLONG;

            text.resize ((std::size_t) length);
            const auto slash = text.rfind ('/');

            if (slash != std::string::npos)
            {
                const int next = openFolderOf (folderFd, text, slash);

                if (next < 0)
                    return errno;

                ::close (folderFd);
                folderFd = next;
            }

            name = lastPartOf (text, slash);
        }

        return ELOOP;
    }

    /** Why what lies at name in folderFd (a link followed) may not be replaced by a regular
        file: "it is a folder" or "it is not a regular file" (a device, fifo or socket); empty
        for a regular file or nothing.
    */
    juce::String refusalToReplace (int folderFd, const std::string& name)
    {
        struct stat info {};

        if (::fstatat (folderFd, name.c_str(), &info, 0) != 0 || S_ISREG (info.st_mode))
            return {};

        return S_ISDIR (info.st_mode) ? folderRefusal : nodeRefusal;
    }

    /** Moves from to to, both names in the folder open as folderFd, only when nothing is at
        to: renameat2 with RENAME_NOREPLACE, or, on a file system without it, a hard link then
        the removal of from.
        @returns 0, or the errno (EEXIST when the name is taken)
    */
    int renameWithoutReplacing (int folderFd, const char* from, const char* to)
    {
        if (::renameat2 (folderFd, from, folderFd, to, RENAME_NOREPLACE) == 0)
            return 0;

        const int error = errno;

        if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
            return error;

        if (::linkat (folderFd, from, folderFd, to, 0) != 0)
            return errno;

        ::unlinkat (folderFd, from, 0);
        return 0;
    }

    /** The path the folder open as folderFd has now (it may have been moved since it was
        opened), or fallback when the system cannot say.
    */
    juce::File currentPathOf (int folderFd, const juce::File& fallback)
    {
        char path[4096];
        const auto link = "/proc/self/fd/" + std::to_string (folderFd);
        const auto length = ::readlink (link.c_str(), path, sizeof (path) - 1);

        if (length <= 0 || path[0] != '/')
            return fallback;

        const auto text = NativePath::toText (path, (std::size_t) length);
        return text.endsWith (" (deleted)") ? fallback : NativePath::resolve (text);
    }

    /** The file no writer replaces (AtomicFileWriter::protect). */
    struct ProtectedFile
    {
        std::mutex lock;
        bool set = false;
        dev_t device = 0;
        ino_t inode = 0;
        juce::String name;   // "the input PATH"
    };

    ProtectedFile& protectedFile()
    {
        static ProtectedFile file;
        return file;
    }

    /** Removes the temporaries in the folder open as folderFd (any descriptor of it, O_PATH
        included) whose writers are gone; see removeAbandonedTemporaries.
    */
    int removeAbandonedIn (int folderFd)
    {
        const int listingFd = ::openat (folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        auto* listing = listingFd >= 0 ? ::fdopendir (listingFd) : nullptr;

        if (listing == nullptr)
        {
            if (listingFd >= 0)
                ::close (listingFd);

            return 0;
        }

        std::vector<std::string> candidates;

        while (auto* entry = ::readdir (listing))
            if (isTemporaryName (entry->d_name))
                candidates.emplace_back (entry->d_name);

        int removed = 0;

        for (const auto& name : candidates)
        {
            const int fd = ::openat (folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

            if (fd < 0)
                continue;

            struct stat held {}, named {};

            // Only a regular file of this user whose writer is gone, still the one under that name.
            if (::fstat (fd, &held) == 0 && S_ISREG (held.st_mode) && held.st_uid == ::geteuid()
                && FileLock::lockExclusively (fd, false)
                && ::fstatat (folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
                && named.st_dev == held.st_dev && named.st_ino == held.st_ino
                && ::unlinkat (folderFd, name.c_str(), 0) == 0)
                ++removed;

            ::close (fd);
        }

        ::closedir (listing);
        return removed;
    }
}

//==============================================================================
/** A buffered output stream over a POSIX file descriptor that remembers its first failure; it
    may be moved back over what it wrote. */
class AtomicFileWriter::FileDescriptorStream : public juce::OutputStream
{
public:
    explicit FileDescriptorStream (int fileDescriptor) : fd (fileDescriptor)
    {
        buffer.malloc (streamBufferBytes);

        if (buffer == nullptr)
            error = ENOMEM;
    }

    ~FileDescriptorStream() override { closeFile(); }

    bool write (const void* data, size_t numBytes) override
    {
        if (error != 0)
            return false;

        if (numBytes <= streamBufferBytes - used)
        {
            std::memcpy (buffer + used, data, numBytes);
            used += numBytes;
            position += (juce::int64) numBytes;
            return true;
        }

        if (! drain())
            return false;

        if (numBytes < streamBufferBytes)
            return write (data, numBytes);

        if (! writeAll (static_cast<const char*> (data), numBytes))
            return false;

        position += (juce::int64) numBytes;
        return true;
    }

    void flush() override { drain(); }
    juce::int64 getPosition() override { return position; }

    /** Writes what is buffered, then moves the descriptor; false (with the reason kept) on failure. */
    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition < 0 || ! drain())
            return false;

        if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
            return fail (errno);

        position = newPosition;
        return true;
    }

    /** Writes what is buffered and fsyncs; false (with the reason kept) on failure. */
    bool sync()
    {
        if (! drain())
            return false;

        if (::fsync (fd) != 0)
            return fail (errno);

        return true;
    }

    bool closeFile()
    {
        if (fd < 0)
            return error == 0;

        const int result = ::close (fd);
        fd = -1;
        return result == 0 ? error == 0 : fail (errno);
    }

    int getError() const noexcept { return error; }
    void setError (int e) noexcept { if (error == 0) error = e; }

private:
    int fd;
    juce::HeapBlock<char> buffer;
    size_t used = 0;
    juce::int64 position = 0;
    int error = 0;

    bool fail (int e) { setError (e); return false; }

    bool drain()
    {
        if (error != 0)
            return false;

        const bool ok = writeAll (buffer, used);
        used = 0;
        return ok;
    }

    bool writeAll (const char* data, size_t numBytes)
    {
        while (numBytes > 0)
        {
            const auto written = ::write (fd, data, numBytes);

            if (written < 0)
            {
                if (errno == EINTR)
                    continue;

                return fail (errno);
            }

            data += written;
            numBytes -= (size_t) written;
        }

        return true;
    }
};

//==============================================================================
/** The path a folder open as a descriptor has now (it may have been moved since it was opened),
    read without allocating, so inside an OutputSignals step. */
struct AtomicFileWriter::FolderPath
{
    char bytes[4096];
    std::size_t size = 0;   // 0: the system cannot say (no /proc, or the folder was removed)

    explicit FolderPath (int descriptor) noexcept
    {
        char link[48];
        std::snprintf (link, sizeof (link), "/proc/self/fd/%d", descriptor);
        const auto length = ::readlink (link, bytes, sizeof (bytes));
        constexpr std::size_t deletedBytes = sizeof (" (deleted)") - 1;

        if (length > 0 && (std::size_t) length < sizeof (bytes) && bytes[0] == '/'
            && ! ((std::size_t) length > deletedBytes && std::memcmp (bytes + length - deletedBytes, " (deleted)", deletedBytes) == 0))
            size = (std::size_t) length;
    }

    bool sameAs (const FolderPath& other) const noexcept
    {
        return size == other.size && std::memcmp (bytes, other.bytes, size) == 0;
    }

    bool sameAs (const std::string& other) const noexcept
    {
        return size == other.size() && std::memcmp (bytes, other.data(), size) == 0;
    }
};

//==============================================================================
std::function<void (const juce::File&)> AtomicFileWriter::afterOpeningForTests;
std::function<void (AtomicFileWriter::StepPoint)> AtomicFileWriter::insideStepForTests;

bool AtomicFileWriter::protect (const juce::File& file, const juce::String& name)
{
    auto& kept = protectedFile();
    const std::lock_guard<std::mutex> hold (kept.lock);
    struct stat info {};
    kept.set = false;

    if (file == juce::File())
        return true;

    if (::stat (NativePath::toBytes (file).c_str(), &info) != 0)
        return false;

    kept.set = true;
    kept.device = info.st_dev;
    kept.inode = info.st_ino;
    kept.name = name + " " + file.getFullPathName();
    return true;
}

juce::String AtomicFileWriter::refusalForProtectedFile() const
{
    auto& kept = protectedFile();
    const std::lock_guard<std::mutex> hold (kept.lock);
    struct stat landing {}, itself {};

    // Where the rename lands, through whatever links are at the name now.
    if (! kept.set || ::fstatat (folderFd, landingName.c_str(), &landing, 0) != 0
        || landing.st_dev != kept.device || landing.st_ino != kept.inode)
        return {};

    const bool link = writtenThroughLink
                      || (::fstatat (folderFd, landingName.c_str(), &itself, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK (itself.st_mode));
    return (link ? "it leads to " : "it is ") + kept.name;
}

AtomicFileWriter::AtomicFileWriter (const juce::File& targetToUse) : target (targetToUse) {}

AtomicFileWriter::~AtomicFileWriter()
{
    if (! committed)
        discardTemporary();

    closeFolder();
}

void AtomicFileWriter::closeFolder()
{
    if (folderFd >= 0)
        ::close (folderFd);

    folderFd = -1;
}

juce::Result AtomicFileWriter::failure (const juce::String& reason) const
{
    return juce::Result::fail ("Cannot write " + target.getFullPathName() + ": " + reason);
}

juce::String AtomicFileWriter::discardTemporary()
{
    stream.reset();
    juce::String left;

    // Removed while still locked, so no other writer's sweep takes it meanwhile; by its name in
    // the folder's handle, so it goes wherever the folder has been moved to.
    if (! temporaryName.empty())
    {
        int error = 0;
        {
            const OutputSignals::Step step;

            if (::unlinkat (folderFd, temporaryName.c_str(), 0) != 0 && errno != ENOENT)
                error = errno;
            else
                OutputSignals::forgetTemporary (signalNote);

            // One that cannot be removed stays noted: a signal later empties and names it.
            signalNote = 0;
        }

        // Its folder was made read-only under it: the bytes at least go, and the temporary is
        // named (a later writer's sweep removes it once the folder may be written again).
        if (error != 0)
        {
            if (lockFd >= 0)
            {
                [[maybe_unused]] const int emptied = ::ftruncate (lockFd, 0);
            }

            left = "; the temporary " + NativePath::child (currentPathOf (folderFd, target.getParentDirectory()),
                                                           NativePath::toText (temporaryName.c_str())).getFullPathName()
                 + " could not be removed (" + systemReason (error) + ")";
        }
    }

    if (lockFd >= 0)
        ::close (lockFd);

    lockFd = -1;
    temporary = juce::File();
    temporaryName.clear();
    return left;
}

juce::Result AtomicFileWriter::discardAndFail (const juce::String& reason)
{
    const auto left = discardTemporary();
    return failure (reason + left);
}

juce::File AtomicFileWriter::fileIn (const FolderPath& folder, const juce::String& name) const
{
    const auto path = folder.size > 0 ? NativePath::resolve (NativePath::toText (folder.bytes, folder.size)) : juce::File();
    return NativePath::child (path != juce::File() ? path : target.getParentDirectory(), name);
}

bool AtomicFileWriter::renamedWhole (const std::string& line, const FolderPath& namedIn)
{
    if (insideStepForTests != nullptr)
        insideStepForTests (StepPoint::renamed);

    OutputSignals::forgetTemporary (signalNote);
    signalNote = 0;

    // The line is settled only while the folder is where it says: moved since it was made, the
    // general line stands until the line is made again for the folder's new path.
    const bool named = writtenThroughLink || FolderPath (folderFd).sameAs (namedIn);
    OutputSignals::noteOutputWhole (named && ! line.empty() ? line.c_str() : nullptr, writtenThroughLink ? -1 : folderFd);
    return named;
}

void AtomicFileWriter::settleWhereItIs (const std::string& name, const LineForOutput& lineFor, bool lineSettled)
{
    constexpr int maxAttempts = 16;   // a folder moved again and again keeps the last name made

    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        const FolderPath before (folderFd);

        if (before.size == 0 || (lineSettled && before.sameAs (settledFolder)))
            return;

        const auto file = fileIn (before, NativePath::toText (name.c_str()));
        const auto line = lineFor != nullptr && OutputSignals::isArmed() ? lineFor (file) : std::string();
        bool same = false;
        {
            const OutputSignals::Step step;
            same = FolderPath (folderFd).sameAs (before);

            if (same && ! line.empty())
                OutputSignals::noteOutputWhole (line.c_str(), folderFd);
        }

        if (same)
        {
            committedFile = file;
            settledFolder.assign (before.bytes, before.size);
            return;
        }
    }
}

juce::File AtomicFileWriter::getTemporaryFile() const { return temporary; }
juce::OutputStream* AtomicFileWriter::getStream() noexcept { return stream.get(); }

int AtomicFileWriter::removeAbandonedTemporaries (const juce::File& folder)
{
    const auto path = NativePath::toBytes (folder);
    const int folderFd = path.empty() ? -1 : ::open (path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);

    if (folderFd < 0)
        return 0;

    const int removed = removeAbandonedIn (folderFd);
    ::close (folderFd);
    return removed;
}

juce::Result AtomicFileWriter::open()
{
    discardTemporary();
    closeFolder();
    committed = false;
    committedFile = juce::File();
    writtenThroughLink = false;

    const auto path = NativePath::toBytes (target);
    const auto slash = path.rfind ('/');

    if (target == juce::File() || slash == std::string::npos || slash + 1 == path.size())
        return failure ("no file name");

    // The folder is opened once, by the system's reading of the path: the links are followed,
    // the temporary is made, named and removed relative to it, so a write whose folder is moved
    // meanwhile still lands in it (or leaves nothing there).
    folderFd = heldFolder != nullptr ? ::fcntl (heldFolder->getDescriptor(), F_DUPFD_CLOEXEC, 0)
                                     : openFolderOf (AT_FDCWD, path, slash);

    if (folderFd < 0)
        return failure (systemReason (errno));

    landingName = lastPartOf (path, slash);

    // A link is written through: the file it leads to gets the bytes and the link stays.
    if (followsLinks)
    {
        struct stat info {};
        writtenThroughLink = ::fstatat (folderFd, landingName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK (info.st_mode);

        if (const int error = followLinks (folderFd, landingName); error != 0)
        {
            closeFolder();
            return failure (systemReason (error));
        }
    }

    // Only a regular file is replaced: a device or fifo (a settings file linked to /dev/null)
    // stays the node it is, and its folder is not touched. A writer that claims a new name
    // replaces nothing: a node there is a name taken.
    if (const auto refusal = refusalToReplace (folderFd, landingName); refusal == folderRefusal || (followsLinks && refusal.isNotEmpty()))
    {
        closeFolder();
        return failure (refusal);
    }

    if (const auto refusal = refusalForProtectedFile(); followsLinks && refusal.isNotEmpty())
    {
        closeFolder();
        return failure (refusal);
    }

    removeAbandonedIn (folderFd);

    // A replaced file keeps its permission bits; a new one gets 0666 less the umask (open applies it).
    struct stat targetInfo {};
    const bool replacing = ::fstatat (folderFd, landingName.c_str(), &targetInfo, 0) == 0;

    juce::Random random;
    int fd = -1;
    int lastError = 0;

    for (int attempt = 0; attempt < maxNameAttempts && fd < 0; ++attempt)
    {
        const auto candidate = juce::String (temporaryPrefix) + juce::String (makeTag (random)) + temporarySuffix;
        const auto name = candidate.toStdString();

        {
            // Made and noted in one step: a signal that ends the program finds every temporary.
            const OutputSignals::Step step;
            fd = ::openat (folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            lastError = errno;

            if (fd >= 0 && insideStepForTests != nullptr)
                insideStepForTests (StepPoint::temporaryMade);

            if (fd >= 0 && (signalNote = OutputSignals::noteTemporary (folderFd, name.c_str())) < 0)
            {
                ::unlinkat (folderFd, name.c_str(), 0);
                ::close (fd);
                fd = -1;
                lastError = EMFILE;
                signalNote = 0;
                break;
            }
        }

        if (fd < 0)
        {
            if (lastError != EEXIST && lastError != EINTR)
                break;

            continue;
        }

        // Another writer's sweep may have found the new file unlocked and removed it before the
        // lock was taken: then it is made again under a new name.
        struct stat created {};
        const int lock = ::dup (fd);

        if (lock >= 0 && FileLock::lockExclusively (lock, true) && ::fstat (fd, &created) == 0 && created.st_nlink > 0)
        {
            temporary = NativePath::child (currentPathOf (folderFd, target.getParentDirectory()), candidate);
            temporaryName = name;
            lockFd = lock;
            break;
        }

        lastError = lock < 0 ? errno : EEXIST;

        if (lock >= 0)
            ::close (lock);

        {
            // A file still there under its name is this writer's (it could not be locked): removed.
            const OutputSignals::Step step;
            struct stat named {};

            if (::fstat (fd, &created) == 0 && created.st_nlink > 0
                && ::fstatat (folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
                && named.st_dev == created.st_dev && named.st_ino == created.st_ino)
                ::unlinkat (folderFd, name.c_str(), 0);

            OutputSignals::forgetTemporary (signalNote);
            signalNote = 0;
        }

        ::close (fd);
        fd = -1;
    }

    if (fd < 0)
        return failure (systemReason (lastError));

    if (replacing)
        ::fchmod (fd, targetInfo.st_mode & 07777);

    stream = std::make_unique<FileDescriptorStream> (fd);

    if (afterOpeningForTests != nullptr)
        afterOpeningForTests (temporary);

    return juce::Result::ok();
}

juce::Result AtomicFileWriter::closeTemporary()
{
    if (stream == nullptr)
        return failure ("the file was not opened");

    if (! stream->sync() || ! stream->closeFile())
        return discardAndFail (systemReason (stream->getError()));

    return juce::Result::ok();
}

void AtomicFileWriter::finishCommit (const juce::File& written, const std::string& name, const LineForOutput& lineFor,
                                     bool lineSettled)
{
    committed = true;
    committedFile = written;
    stream.reset();
    temporary = juce::File();
    temporaryName.clear();

    if (lockFd >= 0)
        ::close (lockFd);

    lockFd = -1;

    if (insideStepForTests != nullptr)
        insideStepForTests (StepPoint::syncingFolder);

    // Makes the rename itself durable; a folder that cannot be synced changes nothing above.
    const int syncFd = ::openat (folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (syncFd >= 0)
    {
        ::fsync (syncFd);
        ::close (syncFd);
    }

    // The file is named where it is now: a folder moved before the rename, during it or since
    // gets its new path, in the line as in getCommittedFile(). A link is named as it was given.
    if (! writtenThroughLink)
        settleWhereItIs (name, lineFor, lineSettled);
}

juce::Result AtomicFileWriter::commit (const LineForOutput& lineFor)
{
    const auto closed = closeTemporary();

    if (closed.failed())
        return closed;

    // Checked again: a folder or a node may have appeared at the target while the bytes were written.
    struct stat targetInfo {};

    if (::fstatat (folderFd, landingName.c_str(), &targetInfo, 0) == 0 && ! S_ISREG (targetInfo.st_mode))
        return discardAndFail (S_ISDIR (targetInfo.st_mode) ? folderRefusal : nodeRefusal);

    // Right before the rename: the file it lands on now may have become the protected one (a
    // link put at the target's name while the bytes were written).
    if (const auto refusal = refusalForProtectedFile(); refusal.isNotEmpty())
        return discardAndFail (refusal);

    // Written through a link, the link is the file's name. The line that names it is made
    // before the rename and settled with it.
    const FolderPath folder (folderFd);
    settledFolder.assign (folder.bytes, folder.size);
    const auto written = writtenThroughLink ? target : fileIn (folder, NativePath::toText (landingName.c_str()));
    const auto line = lineFor != nullptr && OutputSignals::isArmed() ? lineFor (written) : std::string();
    int error = 0;
    bool lineSettled = false;
    {
        const OutputSignals::Step step;

        if (insideStepForTests != nullptr)
            insideStepForTests (StepPoint::renaming);

        if (::renameat (folderFd, temporaryName.c_str(), folderFd, landingName.c_str()) == 0)
            lineSettled = renamedWhole (line, folder);
        else
            error = errno;
    }

    if (error != 0)
        return discardAndFail (systemReason (error));

    finishCommit (written, landingName, lineFor, lineSettled);
    return juce::Result::ok();
}

juce::Result AtomicFileWriter::commitAsNewFile (const NameSeries& nameFor, int maxNames, const LineForOutput& lineFor)
{
    const auto closed = closeTemporary();

    if (closed.failed())
        return closed;

    for (int n = 0; n < maxNames; ++n)
    {
        const auto candidate = nameFor (n);
        const auto name = NativePath::toBytes (candidate.getFileName());

        // The line that names the free name is made before the rename and settled with it.
        const FolderPath folder (folderFd);
        settledFolder.assign (folder.bytes, folder.size);
        const auto written = fileIn (folder, candidate.getFileName());
        const auto line = lineFor != nullptr && OutputSignals::isArmed() ? lineFor (written) : std::string();
        int error = 0;
        bool lineSettled = false;
        {
            const OutputSignals::Step step;

            if (insideStepForTests != nullptr)
                insideStepForTests (StepPoint::renaming);

            if ((error = renameWithoutReplacing (folderFd, temporaryName.c_str(), name.c_str())) == 0)
                lineSettled = renamedWhole (line, folder);
        }

        if (error == 0)
        {
            finishCommit (written, name, lineFor, lineSettled);
            return juce::Result::ok();
        }

        if (error != EEXIST)
        {
            const auto left = discardTemporary();
            return juce::Result::fail ("Cannot write " + candidate.getFullPathName() + ": " + systemReason (error) + left);
        }
    }

    return discardAndFail ("every name up to " + nameFor (maxNames - 1).getFileName() + " is taken");
}

juce::Result AtomicFileWriter::writeWith (const juce::File& target,
                                          const std::function<bool (juce::OutputStream&)>& writeContents,
                                          const juce::String& whatFailed, bool replaces, std::shared_ptr<const HeldFolder> folder,
                                          const std::function<juce::Result (AtomicFileWriter&)>& commitIt)
{
    AtomicFileWriter writer (target);
    writer.followsLinks = replaces;
    writer.setFolder (std::move (folder));
    const auto opened = writer.open();

    if (opened.failed())
        return opened;

    if (! writeContents (*writer.getStream()))
    {
        writer.stream->flush();
        const int error = writer.stream->getError();
        return writer.discardAndFail (error != 0 ? systemReason (error) : whatFailed);
    }

    return commitIt (writer);
}

juce::Result AtomicFileWriter::write (const juce::File& target,
                                      const std::function<bool (juce::OutputStream&)>& writeContents,
                                      const juce::String& whatFailed)
{
    return writeWith (target, writeContents, whatFailed, true, {}, [] (AtomicFileWriter& writer) { return writer.commit(); });
}

juce::Result AtomicFileWriter::writeNewFile (const NameSeries& nameFor, int maxNames,
                                             const std::function<bool (juce::OutputStream&)>& writeContents,
                                             const juce::String& whatFailed, juce::File& written,
                                             std::shared_ptr<const HeldFolder> folder, const LineForOutput& lineFor)
{
    written = juce::File();
    const auto result = writeWith (nameFor (0), writeContents, whatFailed, false, std::move (folder), [&] (AtomicFileWriter& writer)
    {
        auto committedResult = writer.commitAsNewFile (nameFor, maxNames, lineFor);
        written = writer.getCommittedFile();
        return committedResult;
    });

    return result;
}
