#include "platform/AtomicFileWriter.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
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
}

//==============================================================================
/** A buffered output stream over a POSIX file descriptor that remembers its first failure. */
class AtomicFileWriter::FileDescriptorStream : public juce::OutputStream
{
public:
    explicit FileDescriptorStream (int fileDescriptor) : fd (fileDescriptor)
    {
        buffer.malloc (streamBufferBytes);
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
AtomicFileWriter::AtomicFileWriter (const juce::File& targetToUse) : target (targetToUse) {}

AtomicFileWriter::~AtomicFileWriter()
{
    if (! committed)
        discardTemporary();
}

juce::Result AtomicFileWriter::failure (const juce::String& reason) const
{
    return juce::Result::fail ("Cannot write " + target.getFullPathName() + ": " + reason);
}

void AtomicFileWriter::discardTemporary()
{
    stream.reset();

    if (temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());

    temporary = juce::File();
}

juce::File AtomicFileWriter::getTemporaryFile() const { return temporary; }
juce::OutputStream* AtomicFileWriter::getStream() noexcept { return stream.get(); }

juce::Result AtomicFileWriter::open()
{
    discardTemporary();
    committed = false;

    if (target == juce::File() || target.getFileName().isEmpty())
        return failure ("no file name");

    if (target.isDirectory())
        return failure ("it is a folder");

    const auto folder = target.getParentDirectory();
    struct stat folderInfo {};

    if (::stat (folder.getFullPathName().toRawUTF8(), &folderInfo) != 0)
        return failure (systemReason (errno));

    if (! S_ISDIR (folderInfo.st_mode))
        return failure (systemReason (ENOTDIR));

    // A replaced file keeps its permission bits; a new one gets 0666 less the umask (open applies it).
    struct stat targetInfo {};
    const bool replacing = ::stat (target.getFullPathName().toRawUTF8(), &targetInfo) == 0;

    juce::Random random;
    int fd = -1;
    int lastError = 0;

    for (int attempt = 0; attempt < maxNameAttempts && fd < 0; ++attempt)
    {
        juce::String tag;

        for (int i = 0; i < 6; ++i)
            tag << juce::String::charToString ((juce::juce_wchar) "abcdefghijklmnopqrstuvwxyz0123456789"[random.nextInt (36)]);

        const auto candidate = folder.getChildFile ("." + target.getFileName() + temporaryMarker + tag + temporarySuffix);
        fd = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd >= 0)
            temporary = candidate;
        else if ((lastError = errno) != EEXIST && lastError != EINTR)
            break;
    }

    if (fd < 0)
        return failure (systemReason (lastError));

    if (replacing)
        ::fchmod (fd, targetInfo.st_mode & 07777);

    stream = std::make_unique<FileDescriptorStream> (fd);
    return juce::Result::ok();
}

juce::Result AtomicFileWriter::commit()
{
    if (stream == nullptr)
        return failure ("the file was not opened");

    if (! stream->sync() || ! stream->closeFile())
    {
        const auto reason = systemReason (stream->getError());
        discardTemporary();
        return failure (reason);
    }

    // Checked again: a folder may have appeared at the target while the bytes were written.
    if (target.isDirectory())
    {
        discardTemporary();
        return failure ("it is a folder");
    }

    if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        const auto reason = systemReason (errno);
        discardTemporary();
        return failure (reason);
    }

    committed = true;
    stream.reset();
    temporary = juce::File();

    // Makes the rename itself durable; a folder that cannot be synced changes nothing above.
    const int folderFd = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folderFd >= 0)
    {
        ::fsync (folderFd);
        ::close (folderFd);
    }

    return juce::Result::ok();
}

juce::Result AtomicFileWriter::write (const juce::File& target,
                                      const std::function<bool (juce::OutputStream&)>& writeContents,
                                      const juce::String& whatFailed)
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

    return writer.commit();
}
