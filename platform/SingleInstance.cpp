#include "platform/SingleInstance.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
constexpr int peerReadTimeoutMs = 2000;

bool makeAddress (const juce::File& path, sockaddr_un& address)
{
    const auto text = path.getFullPathName().toStdString();

    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;

    if (text.empty() || text.size() >= sizeof (address.sun_path))
        return false;

    std::memcpy (address.sun_path, text.data(), text.size());
    return true;
}

/** Reads exactly size bytes, waiting at most timeoutMs for each chunk. */
bool readExactly (int fd, void* dest, size_t size, int timeoutMs)
{
    auto* bytes = static_cast<char*> (dest);

    while (size > 0)
    {
        pollfd p { fd, POLLIN, 0 };

        if (::poll (&p, 1, timeoutMs) <= 0)
            return false;

        const auto n = ::read (fd, bytes, size);

        if (n <= 0)
        {
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;

            return false;
        }

        bytes += n;
        size -= (size_t) n;
    }

    return true;
}

bool writeAll (int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto n = ::send (fd, bytes, size, MSG_NOSIGNAL);

        if (n <= 0)
        {
            if (n < 0 && errno == EINTR)
                continue;

            return false;
        }

        bytes += n;
        size -= (size_t) n;
    }

    return true;
}

bool peerHasOurUid (int fd)
{
    ucred credentials {};
    socklen_t length = sizeof (credentials);

    if (::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;

    return credentials.uid == ::getuid();
}

/** One message from a connected peer, or an empty result when it breaks a rule. */
bool receiveMessage (int fd, juce::String& text)
{
    unsigned char header[4];

    if (! readExactly (fd, header, sizeof (header), peerReadTimeoutMs))
        return false;

    const auto size = ((juce::uint32) header[0] << 24) | ((juce::uint32) header[1] << 16)
                    | ((juce::uint32) header[2] << 8) | (juce::uint32) header[3];

    if (size > (juce::uint32) SingleInstance::maxMessageBytes)
        return false;

    juce::HeapBlock<char> buffer ((size_t) size + 1, true);

    if (size > 0 && ! readExactly (fd, buffer.get(), size, peerReadTimeoutMs))
        return false;

    if (! juce::CharPointer_UTF8::isValidString (buffer.get(), (int) size)
         || std::memchr (buffer.get(), 0, size) != nullptr)
        return false;

    text = juce::String::fromUTF8 (buffer.get(), (int) size);
    return true;
}
}

//==============================================================================
class SingleInstance::Listener : private juce::Thread
{
public:
    Listener (int socketFd, MessageHandler h)
        : juce::Thread ("single instance listener"), listenFd (socketFd), handler (std::move (h))
    {
        if (::pipe2 (wakePipe, O_CLOEXEC) != 0)
            wakePipe[0] = wakePipe[1] = -1;
    }

    ~Listener() override
    {
        signalThreadShouldExit();

        if (wakePipe[1] >= 0)
        {
            const char byte = 0;
            [[maybe_unused]] const auto n = ::write (wakePipe[1], &byte, 1);
        }

        waitForThreadToExit (-1);

        for (auto fd : wakePipe)
            if (fd >= 0)
                ::close (fd);
    }

    bool start() { return wakePipe[0] >= 0 && startThread(); }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            pollfd fds[2] { { listenFd, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };

            if (::poll (fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;

                return;
            }

            if (threadShouldExit() || (fds[1].revents & POLLIN) != 0)
                return;

            if ((fds[0].revents & POLLIN) == 0)
                continue;

            const int peer = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);

            if (peer < 0)
                continue;

            juce::String text;

            if (peerHasOurUid (peer) && receiveMessage (peer, text))
                handler (text);

            ::close (peer);
        }
    }

    int listenFd;
    MessageHandler handler;
    int wakePipe[2] { -1, -1 };
};

//==============================================================================
SingleInstance::SingleInstance (const juce::File& lock, const juce::File& socket)
    : lockFile (lock), socketFile (socket)
{
}

SingleInstance::~SingleInstance()
{
    stopListening();

    if (lockFd >= 0)
        ::close (lockFd);   // drops the lock
}

void SingleInstance::stopListening()
{
    listener.reset();

    if (listenFd >= 0)
    {
        ::close (listenFd);
        ::unlink (socketFile.getFullPathName().toRawUTF8());
        listenFd = -1;
    }
}

bool SingleInstance::acquire()
{
    if (lockFd >= 0)
        return true;

    lockFile.getParentDirectory().createDirectory();

    const int fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    if (fd < 0)
        return false;

    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (fd);
        return false;
    }

    lockFd = fd;
    return true;
}

bool SingleInstance::startListening (MessageHandler handler)
{
    if (! isPrimary() || listenFd >= 0 || handler == nullptr)
        return false;

    sockaddr_un address;

    if (! makeAddress (socketFile, address))
        return false;

    socketFile.getParentDirectory().createDirectory();

    // We hold the lock, so a socket file already there was left by a process that ended.
    ::unlink (address.sun_path);

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return false;

    const auto oldMask = ::umask (0077);
    const bool bound = ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    ::umask (oldMask);

    if (! bound || ::listen (fd, 8) != 0)
    {
        ::close (fd);
        return false;
    }

    listenFd = fd;
    listener = std::make_unique<Listener> (fd, std::move (handler));

    if (! listener->start())
    {
        listener.reset();
        ::close (listenFd);
        ::unlink (address.sun_path);
        listenFd = -1;
        return false;
    }

    return true;
}

bool SingleInstance::sendToRunningInstance (const juce::File& socket, const juce::String& text, int timeoutMs)
{
    sockaddr_un address;

    if (! makeAddress (socket, address))
        return false;

    const auto utf8 = text.toStdString();

    if (utf8.size() > (size_t) maxMessageBytes)
        return false;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    for (;;)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (fd < 0)
            return false;

        if (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
        {
            const auto size = (juce::uint32) utf8.size();
            const unsigned char header[4] { (unsigned char) (size >> 24), (unsigned char) (size >> 16),
                                            (unsigned char) (size >> 8), (unsigned char) size };
            const bool sent = writeAll (fd, header, sizeof (header)) && writeAll (fd, utf8.data(), utf8.size());
            ::close (fd);
            return sent;
        }

        ::close (fd);

        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (50);
    }
}
