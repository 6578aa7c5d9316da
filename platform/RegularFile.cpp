/*
 * Turns a path into a bounded read-only stream or a filled memory block, reporting failures as a
 * Status. open checks the path, opens it, checks the descriptor and hands it to a stream, which
 * closes it when destroyed; read calls open and drains that stream. The size taken from the open
 * descriptor goes into the stream and limits its later reads and seeks.
 */
#include "platform/RegularFile.h"

#include "platform/NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    RegularFile::Status statusForErrno (int error) noexcept
    {
        switch (error)
        {
            case ENOENT:
            case ENOTDIR:  return RegularFile::Status::missing;
            case EACCES:
            case EPERM:    return RegularFile::Status::permissionDenied;
            case ENOMEM:   return RegularFile::Status::outOfMemory;
            default:       return RegularFile::Status::readError;
        }
    }
}

//==============================================================================
RegularFileInputStream::RegularFileInputStream (int f, juce::int64 s) noexcept
    : fd (f), size (s)
{
}

RegularFileInputStream::~RegularFileInputStream()
{
    ::close (fd);
}

juce::int64 RegularFileInputStream::getTotalLength()   { return size; }
bool RegularFileInputStream::isExhausted()             { return position >= size; }
juce::int64 RegularFileInputStream::getPosition()      { return position; }

int RegularFileInputStream::read (void* destBuffer, int maxBytesToRead)
{
    auto* dest = static_cast<char*> (destBuffer);
    // Limits the request to the bytes left before the recorded size: with size 100 and position
    // 90, a request for 50 gives 10. A negative request gives 0, so the loop is skipped.
    const auto wanted = (int) juce::jlimit ((juce::int64) 0, (juce::int64) juce::jmax (0, maxBytesToRead), size - position);
    int done = 0;

    while (done < wanted)
    {
        // pread takes the offset from position and leaves the descriptor's own offset alone, so
        // code sharing the descriptor cannot shift this stream.
        const auto n = ::pread (fd, dest + done, (size_t) (wanted - done), (off_t) position);

        if (n < 0 && errno == EINTR)
            continue;

        // Either the file now ends here (0) or the read failed (negative). Bytes from earlier
        // rounds are still returned, and position has moved past exactly those.
        if (n <= 0)
            break;

        done += (int) n;
        position += n;
    }

    return done;
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    // A position equal to size is accepted: the stream is then exhausted and reads return 0.
    if (newPosition < 0 || newPosition > size)
        return false;

    position = newPosition;
    return true;
}

//==============================================================================
namespace RegularFile
{
juce::String describe (Status status)
{
    switch (status)
    {
        case Status::ok:                return {};
        case Status::missing:           return "does not exist";
        case Status::permissionDenied:  return "cannot be read: permission denied";
        case Status::notRegularFile:    return "is not a regular file";
        case Status::tooLarge:          return "is too large";
        case Status::outOfMemory:       return "cannot be read: out of memory";
        case Status::readError:         break;
    }

    return "cannot be read";
}

std::unique_ptr<RegularFileInputStream> open (const juce::File& file, std::int64_t maxBytes, Status& status)
{
    const auto path = NativePath::toBytes (file);

    if (path.empty())
    {
        status = Status::missing;
        return nullptr;
    }

    // Asked first, so a device or fifo is refused without ever being opened (opening one can
    // have effects of its own); asked again of what was opened, which may have been swapped in
    // between.
    struct stat info {};

    if (::stat (path.c_str(), &info) != 0)
    {
        status = statusForErrno (errno);
        return nullptr;
    }

    if (! S_ISREG (info.st_mode))
    {
        status = Status::notRegularFile;
        return nullptr;
    }

    int fd = -1;

    do
        fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
    {
        status = statusForErrno (errno);
        return nullptr;
    }

    // No object owns fd until the stream is made below, so each refusal from here on must close
    // it. This call also overwrites info, so the size used below is that of the opened file, not
    // of whatever the path named earlier.
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        status = Status::notRegularFile;
        return nullptr;
    }

    // A file of exactly maxBytes is accepted.
    if ((std::int64_t) info.st_size > maxBytes)
    {
        ::close (fd);
        status = Status::tooLarge;
        return nullptr;
    }

    // A regular file never blocks; the flag only mattered for the open.
    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);

    status = Status::ok;
    return std::make_unique<RegularFileInputStream> (fd, (juce::int64) info.st_size);
}

Status read (const juce::File& file, std::int64_t maxBytes, juce::MemoryBlock& out)
{
    // Emptied before anything can fail, so no early return leaves the caller with bytes from a
    // previous read.
    out.reset();
    Status status;
    const auto stream = open (file, maxBytes, status);

    if (stream == nullptr)
        return status;

    const auto size = (std::size_t) stream->getTotalLength();

    // Must come before the null check below, where an empty block without storage would be taken
    // for a failed allocation.
    if (size == 0)
        return Status::ok;

    out.setSize (size);

    if (out.getData() == nullptr)
    {
        out.reset();
        return Status::outOfMemory;
    }

    std::size_t done = 0;

    while (done < size)
    {
        // The stream counts in int, so one request is capped at 1 GiB to keep the cast in range: a
        // 2.5 GiB file takes requests of 1, 1 and 0.5 GiB.
        const auto n = stream->read (static_cast<char*> (out.getData()) + done,
                                     (int) juce::jmin (size - done, (std::size_t) (1 << 30)));

        if (n <= 0)
            break;

        done += (std::size_t) n;
    }

    if (done < size)
        out.setSize (done);   // the file shrank meanwhile: what it still held

    return Status::ok;
}
}
