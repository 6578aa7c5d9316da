/*
 * Turns a file's path into an open descriptor for the folder part of it, owned by a shared object
 * whose destructor closes it.
 */
#include "platform/HeldFolder.h"
#include "platform/NativePath.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

std::shared_ptr<const HeldFolder> HeldFolder::openFolderOf (const juce::File& file, juce::String& failure)
{
    const auto path = NativePath::toBytes (file);
    const auto slash = path.rfind ('/');

    if (file == juce::File() || slash == std::string::npos)
    {
        failure = "no file name";
        return {};
    }

    // For "/a.png" the slash is at 0 and the cut would leave an empty path.
    const auto folder = slash == 0 ? std::string ("/") : path.substr (0, slash);
    const int fd = ::open (folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
    {
        failure = std::strerror (errno);
        return {};
    }

    return std::shared_ptr<const HeldFolder> (new HeldFolder (fd));
}

HeldFolder::~HeldFolder()
{
    ::close (fd);
}
