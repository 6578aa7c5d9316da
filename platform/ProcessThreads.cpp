/*
 * Finds a thread of this process by reading the name in each task's comm file, either once or
 * repeatedly until a deadline, and tests thread creation by trying it.
 */
#include "platform/ProcessThreads.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include <dirent.h>

namespace ProcessThreads
{
bool anyIsNamed (const char* name)
{
    auto* tasks = ::opendir ("/proc/self/task");

    if (tasks == nullptr)
        return false;

    bool found = false;

    while (auto* entry = ::readdir (tasks))
    {
        if (entry->d_name[0] == '.')
            continue;

        // A thread may end before its file is opened: comm then stays empty and the scan goes on.
        const auto path = std::string ("/proc/self/task/") + entry->d_name + "/comm";
        char comm[64] = {};

        if (auto* file = std::fopen (path.c_str(), "r"))
        {
            // The kernel ends the name with a newline, which would defeat the exact comparison
            // below.
            if (std::fgets (comm, sizeof (comm), file) != nullptr)
                comm[std::strcspn (comm, "\n")] = 0;

            std::fclose (file);
        }

        if (std::strcmp (comm, name) == 0)
        {
            found = true;
            break;
        }
    }

    ::closedir (tasks);
    return found;
}

bool waitForOneNamed (const char* name, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        if (anyIsNamed (name))
            return true;

        // Checked after the look, so a timeout of 0 still looks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

bool canStartOne()
{
    try
    {
        // The join is required: destroying a thread that is still joinable terminates the program.
        std::thread ([] {}).join();
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}
}
