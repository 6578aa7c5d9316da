/*
 * Asks the kernel for process ids and resolves a process's executable through its /proc link,
 * keeping nothing between calls.
 */
#include "platform/ParentProcess.h"
#include "platform/NativePath.h"

#include <climits>
#include <unistd.h>

namespace ParentProcess
{
int getProcessId() noexcept
{
    return static_cast<int> (::getpid());
}

int getParentId() noexcept
{
    return static_cast<int> (::getppid());
}

juce::String getExecutablePath (int pid)
{
    if (pid <= 0)
        return {};

    const auto link = "/proc/" + juce::String (pid) + "/exe";
    char buffer[PATH_MAX];
    // readlink writes no terminating 0, so the length it returns is what ends the path below.
    const auto length = ::readlink (link.toRawUTF8(), buffer, sizeof (buffer) - 1);

    if (length <= 0)
        return {};

    return NativePath::toText (buffer, static_cast<std::size_t> (length));
}
}
