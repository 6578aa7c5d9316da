#include "platform/AtomicFileWriter.h"
#include "platform/FileLock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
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
    constexpr int randomCharacters = 8;
    constexpr size_t streamBufferBytes = 65536;

    bool isTemporaryName (const char* name)
    {
        const auto prefixBytes = std::strlen (AtomicFileWriter::temporaryPrefix);
        const auto suffixBytes = std::strlen (AtomicFileWriter::temporarySuffix);

        return std::strlen (name) == prefixBytes + randomCharacters + suffixBytes
            && std::strncmp (name, AtomicFileWriter::temporaryPrefix, prefixBytes) == 0
            && std::strcmp (name + prefixBytes + randomCharacters, AtomicFileWriter::temporarySuffix) == 0;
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

        const juce::String text (juce::CharPointer_UTF8 (path), (size_t) length);
        return text.endsWith (" (deleted)") ? fallback : juce::File (text);
    }
}

//==============================================================================
/** A buffered output stream over a POSIX file descriptor that remembers its first failure. */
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
    bool setPosition (juce::int64) override { return false; }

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
std::function<void (const juce::File&)> AtomicFileWriter::afterOpeningForTests;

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

void AtomicFileWriter::discardTemporary()
{
    stream.reset();

    // Removed while still locked, so no other writer's sweep takes it meanwhile; by its name in
    // the folder's handle, so it goes wherever the folder has been moved to.
    if (! temporaryName.empty())
        ::unlinkat (folderFd, temporaryName.c_str(), 0);

    if (lockFd >= 0)
        ::close (lockFd);

    lockFd = -1;
    temporary = juce::File();
    temporaryName.clear();
}

juce::File AtomicFileWriter::getTemporaryFile() const { return temporary; }
juce::OutputStream* AtomicFileWriter::getStream() noexcept { return stream.get(); }

int AtomicFileWriter::removeAbandonedTemporaries (const juce::File& folder)
{
    std::vector<juce::File> candidates;

    if (auto* listing = ::opendir (folder.getFullPathName().toRawUTF8()))
    {
        while (auto* entry = ::readdir (listing))
            if (isTemporaryName (entry->d_name))
                candidates.push_back (folder.getChildFile (juce::String::fromUTF8 (entry->d_name)));

        ::closedir (listing);
    }

    int removed = 0;

    for (const auto& candidate : candidates)
    {
        const auto path = candidate.getFullPathName();
        const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
            continue;

        struct stat held {}, named {};

        // Only a regular file whose writer is gone, and still the one under that name.
        if (::fstat (fd, &held) == 0 && S_ISREG (held.st_mode) && FileLock::lockExclusively (fd, false)
            && ::lstat (path.toRawUTF8(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino
            && ::unlink (path.toRawUTF8()) == 0)
            ++removed;

        ::close (fd);
    }

    return removed;
}

juce::Result AtomicFileWriter::open()
{
    discardTemporary();
    closeFolder();
    committed = false;
    committedFile = juce::File();

    if (target == juce::File() || target.getFileName().isEmpty())
        return failure ("no file name");

    if (target.isDirectory())
        return failure ("it is a folder");

    // The folder is opened once: the temporary is made, named and removed relative to it, so a
    // write whose folder is moved meanwhile still lands in it (or leaves nothing there).
    const auto folder = target.getParentDirectory();
    folderFd = ::open (folder.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);

    if (folderFd < 0)
        return failure (systemReason (errno));

    removeAbandonedTemporaries (folder);

    // A replaced file keeps its permission bits; a new one gets 0666 less the umask (open applies it).
    struct stat targetInfo {};
    const bool replacing = ::fstatat (folderFd, target.getFileName().toRawUTF8(), &targetInfo, 0) == 0;

    juce::Random random;
    int fd = -1;
    int lastError = 0;

    for (int attempt = 0; attempt < maxNameAttempts && fd < 0; ++attempt)
    {
        juce::String tag;

        for (int i = 0; i < randomCharacters; ++i)
            tag << juce::String::charToString ((juce::juce_wchar) "abcdefghijklmnopqrstuvwxyz0123456789"[random.nextInt (36)]);

        const auto candidate = juce::String (temporaryPrefix) + tag + temporarySuffix;
        fd = ::openat (folderFd, candidate.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd < 0)
        {
            if ((lastError = errno) != EEXIST && lastError != EINTR)
                break;

            continue;
        }

        // Another writer's sweep may have found the new file unlocked and removed it before the
        // lock was taken: then it is made again under a new name.
        struct stat created {};
        const int lock = ::dup (fd);

        if (lock >= 0 && FileLock::lockExclusively (lock, true) && ::fstat (fd, &created) == 0 && created.st_nlink > 0)
        {
            temporary = folder.getChildFile (candidate);
            temporaryName = candidate.toStdString();
            lockFd = lock;
            break;
        }

        lastError = lock < 0 ? errno : EEXIST;

        if (lock >= 0)
            ::close (lock);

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
    {
        const auto reason = systemReason (stream->getError());
        discardTemporary();
        return failure (reason);
    }

    return juce::Result::ok();
}

void AtomicFileWriter::finishCommit (const juce::File& written)
{
    committed = true;
    committedFile = currentPathOf (folderFd, written.getParentDirectory()).getChildFile (written.getFileName());
    stream.reset();
    temporary = juce::File();
    temporaryName.clear();

    if (lockFd >= 0)
        ::close (lockFd);

    lockFd = -1;

    // Makes the rename itself durable; a folder that cannot be synced changes nothing above.
    const int syncFd = ::openat (folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (syncFd >= 0)
    {
        ::fsync (syncFd);
        ::close (syncFd);
    }
}

juce::Result AtomicFileWriter::commit()
{
    const auto closed = closeTemporary();

    if (closed.failed())
        return closed;

    // Checked again: a folder may have appeared at the target while the bytes were written.
    const auto name = target.getFileName();
    struct stat targetInfo {};

    if (::fstatat (folderFd, name.toRawUTF8(), &targetInfo, 0) == 0 && S_ISDIR (targetInfo.st_mode))
    {
        discardTemporary();
        return failure ("it is a folder");
    }

    if (::renameat (folderFd, temporaryName.c_str(), folderFd, name.toRawUTF8()) != 0)
    {
        const auto reason = systemReason (errno);
        discardTemporary();
        return failure (reason);
    }

    finishCommit (target);
    return juce::Result::ok();
}

juce::Result AtomicFileWriter::commitAsNewFile (const NameSeries& nameFor, int maxNames)
{
    const auto closed = closeTemporary();

    if (closed.failed())
        return closed;

    for (int n = 0; n < maxNames; ++n)
    {
        const auto candidate = nameFor (n);
        const int error = renameWithoutReplacing (folderFd, temporaryName.c_str(), candidate.getFileName().toRawUTF8());

        if (error == 0)
        {
            finishCommit (candidate);
            return juce::Result::ok();
        }

        if (error != EEXIST)
        {
            discardTemporary();
            return juce::Result::fail ("Cannot write " + candidate.getFullPathName() + ": " + systemReason (error));
        }
    }

    discardTemporary();
    return failure ("every name up to " + nameFor (maxNames - 1).getFileName() + " is taken");
}

juce::Result AtomicFileWriter::writeWith (const juce::File& target,
                                          const std::function<bool (juce::OutputStream&)>& writeContents,
                                          const juce::String& whatFailed,
                                          const std::function<juce::Result (AtomicFileWriter&)>& commitIt)
{
    AtomicFileWriter writer (target);
    const auto opened = writer.open();

    if (opened.failed())
        return opened;

    if (! writeContents (*writer.getStream()))
    {
        writer.stream->flush();
        const int error = writer.stream->getError();
        return writer.failure (error != 0 ? systemReason (error) : whatFailed);
    }

    return commitIt (writer);
}

juce::Result AtomicFileWriter::write (const juce::File& target,
                                      const std::function<bool (juce::OutputStream&)>& writeContents,
                                      const juce::String& whatFailed)
{
    return writeWith (target, writeContents, whatFailed, [] (AtomicFileWriter& writer) { return writer.commit(); });
}

juce::Result AtomicFileWriter::writeNewFile (const NameSeries& nameFor, int maxNames,
                                             const std::function<bool (juce::OutputStream&)>& writeContents,
                                             const juce::String& whatFailed, juce::File& written)
{
    written = juce::File();
    const auto result = writeWith (nameFor (0), writeContents, whatFailed, [&] (AtomicFileWriter& writer)
    {
        auto committedResult = writer.commitAsNewFile (nameFor, maxNames);
        written = writer.getCommittedFile();
        return committedResult;
    });

    return result;
}
