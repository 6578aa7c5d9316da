#pragma once

#include <cerrno>

#include <sys/file.h>

/** Advisory locks on open files, by which a process shows that a file or folder it made is still
    in use (a temporary being written, a cache folder of a running window); the system drops the
    lock when the process ends, however it ends.
*/
namespace FileLock
{
    /** Takes the exclusive lock on an open descriptor, waiting for another holder to let go or
        not; a signal does not break the wait. False when another process holds it (without
        waiting) or the system refuses.
    */
    inline bool lockExclusively (int fd, bool wait)
    {
        for (;;)
        {
            if (::flock (fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0)
                return true;

            if (errno != EINTR)
                return false;
        }
    }
}
