#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

/** How many bytes this process has read from files so far: the "rchar" count of /proc/self/io,
    every byte that a read or pread of any of its threads returned. A check that a reader refuses
    a file before reading a byte of it compares the count before and after the refusal.
*/
namespace ProcessReads
{
    /** The count; -1 when the system does not keep one. */
    inline std::int64_t bytesRead()
    {
        const int fd = ::open ("/proc/self/io", O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return -1;

        char text[1024] = {};
        const auto length = ::read (fd, text, sizeof (text) - 1);
        ::close (fd);

        const char* line = length > 0 ? std::strstr (text, "rchar: ") : nullptr;
        return line != nullptr ? std::strtoll (line + 7, nullptr, 10) : -1;
    }
}
