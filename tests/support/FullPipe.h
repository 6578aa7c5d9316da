#pragma once

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

/** A pipe that nobody reads, filled until it takes no more byte: a child's standard error that
    blocks every write (a supervisor's full log pipe, a paused terminal). The reading end stays
    open, so a write waits rather than failing.
*/
class FullPipe
{
public:
    FullPipe()
    {
        if (::pipe2 (ends, O_CLOEXEC) != 0)
            return;

        const int flags = ::fcntl (ends[1], F_GETFL);
        ::fcntl (ends[1], F_SETFL, flags | O_NONBLOCK);
        char bytes[4096] {};

        while (::write (ends[1], bytes, sizeof (bytes)) > 0 || errno == EINTR) {}

        // Single bytes fill what room a page left.
        while (::write (ends[1], bytes, 1) > 0 || errno == EINTR) {}

        full = errno == EAGAIN;
        ::fcntl (ends[1], F_SETFL, flags);
    }

    ~FullPipe()
    {
        for (const int fd : ends)
            if (fd >= 0)
                ::close (fd);
    }

    FullPipe (const FullPipe&) = delete;
    FullPipe& operator= (const FullPipe&) = delete;

    /** True when the pipe was made and takes no more byte. */
    bool isFull() const noexcept { return full; }

    /** The writing end, for a child's standard error (its blocking mode as a pipe's usually is). */
    int writingEnd() const noexcept { return ends[1]; }

private:
    int ends[2] { -1, -1 };
    bool full = false;
};
