#include "platform/SingleInstance.h"

#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
/** Peers served at once; when every slot is taken a new peer takes the slot of the one that has
    sent the least (the oldest among equals), so slow peers cannot keep them all.
*/
constexpr std::size_t maxPeers = 64;

/** The listener's answer once it has read a whole message: taken, or refused. */
constexpr char replyTaken = 'y', replyRefused = 'n';

/** The longest path a socket address holds (its terminating 0 aside). */
constexpr std::size_t maxSocketPathBytes = sizeof (sockaddr_un::sun_path) - 1;

/** The address of the socket at path (its bytes); false when the path is empty or too long. */
bool makeAddress (const std::string& path, sockaddr_un& address)
{
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;

    if (path.empty() || path.size() > maxSocketPathBytes)
        return false;

    std::memcpy (address.sun_path, path.data(), path.size());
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

/** Milliseconds from now until deadline (a millisecond counter), 0 once it has passed. */
int msUntil (juce::uint32 deadline) noexcept
{
    return juce::jmax (0, (int) (deadline - juce::Time::getMillisecondCounter()));
}

/** One connected peer, read without blocking as its bytes arrive. */
class Peer
{
public:
    enum class State { reading, done, broken };

    /** A peer that must have sent its whole message within deadlineMs. */
    Peer (int socket, int deadlineMs) noexcept
        : fd (socket), deadline (juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMs)
    {
    }

    ~Peer() { ::close (fd); }

    Peer (const Peer&) = delete;
    Peer& operator= (const Peer&) = delete;

    int getFd() const noexcept { return fd; }

    /** Milliseconds left for the rest of the message (0 once the time is up). */
    int msLeft() const noexcept { return msUntil (deadline); }

    /** The bytes received so far. */
    size_t received() const noexcept { return headerBytes + body.size(); }

    /** Reads what the peer has sent so far.
        @returns done once the whole message is here (getText()), broken when the peer ended
                 early, failed or broke a rule, reading otherwise
    */
    State readAvailable()
    {
        for (;;)
        {
            char chunk[65536];
            const auto wanted = headerBytes < 4 ? 4 - headerBytes : juce::jmin (sizeof (chunk), expected - body.size());
            const auto n = ::recv (fd, headerBytes < 4 ? reinterpret_cast<char*> (header) + headerBytes : chunk, wanted, 0);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return State::reading;

            if (n <= 0)
                return State::broken;

            if (headerBytes < 4)
            {
                headerBytes += (size_t) n;

                if (headerBytes < 4)
                    continue;

                expected = ((size_t) header[0] << 24) | ((size_t) header[1] << 16) | ((size_t) header[2] << 8) | (size_t) header[3];

                if (expected > (size_t) SingleInstance::maxMessageBytes)
                    return State::broken;
            }
            else
            {
                body.insert (body.end(), chunk, chunk + n);
            }

            if (body.size() == expected)
                return isWellFormed() ? State::done : State::broken;
        }
    }

    juce::String getText() const { return juce::String::fromUTF8 (body.data(), (int) body.size()); }

    /** Tells the peer whether its message was taken (it may be gone: nothing waits). */
    void reply (char answer) noexcept
    {
        [[maybe_unused]] const auto n = ::send (fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }

private:
    bool isWellFormed() const
    {
        return body.empty()
            || (juce::CharPointer_UTF8::isValidString (body.data(), (int) body.size())
                 && std::memchr (body.data(), 0, body.size()) == nullptr);
    }

    int fd;
    juce::uint32 deadline;
    unsigned char header[4] {};
    size_t headerBytes = 0, expected = 0;
    std::vector<char> body;
};
}

//==============================================================================
class SingleInstance::Listener : private juce::Thread
{
public:
    Listener (int socketFd, MessageHandler h, int peerDeadline)
        : juce::Thread ("single instance listener"), listenFd (socketFd), handler (std::move (h)), peerDeadlineMs (peerDeadline)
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
    using Peers = std::vector<std::unique_ptr<Peer>>;

    /** Serves every connected peer at once: a slow or silent one never holds up the next. */
    void run() override
    {
        Peers peers;
        std::vector<pollfd> fds;

        while (! threadShouldExit())
        {
            fds.clear();
            fds.push_back ({ wakePipe[0], POLLIN, 0 });
            fds.push_back ({ listenFd, POLLIN, 0 });
            int timeoutMs = -1;

            for (const auto& peer : peers)
            {
                fds.push_back ({ peer->getFd(), POLLIN, 0 });
                timeoutMs = timeoutMs < 0 ? peer->msLeft() : juce::jmin (timeoutMs, peer->msLeft());
            }

            if (::poll (fds.data(), (nfds_t) fds.size(), timeoutMs) < 0)
            {
                if (errno == EINTR)
                    continue;

                return;
            }

            if (threadShouldExit() || (fds[0].revents & POLLIN) != 0)
                return;

            // Peers first (their entries follow the two fixed ones, in the same order).
            Peers stillReading;

            for (size_t i = 0; i < peers.size(); ++i)
                if (serve (*peers[i], fds[i + 2].revents != 0))
                    stillReading.push_back (std::move (peers[i]));

            peers.swap (stillReading);

            if ((fds[1].revents & POLLIN) != 0)
                acceptPeers (peers);
        }
    }

    /** Reads what the peer sent (when it sent anything), hands a whole message on and answers.
        @returns true when the peer is still sending and has time left
    */
    bool serve (Peer& peer, bool readable)
    {
        const auto state = readable ? peer.readAvailable() : Peer::State::reading;

        if (state == Peer::State::done)
        {
            handler (peer.getText());
            peer.reply (replyTaken);
            return false;
        }

        if (state == Peer::State::reading && peer.msLeft() > 0)
            return true;

        peer.reply (replyRefused);
        return false;
    }

    /** Accepts every waiting peer. Each is read at once, so one that has sent its whole message
        never takes a slot; when the slots are full, the peer that has sent the least gives its
        slot up.
    */
    void acceptPeers (Peers& peers)
    {
        for (;;)
        {
            const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);

            if (fd < 0)
                return;

            if (! peerHasOurUid (fd))
            {
                Peer (fd, 0).reply (replyRefused);
                continue;
            }

            auto peer = std::make_unique<Peer> (fd, peerDeadlineMs);

            if (! serve (*peer, true))
                continue;

            if (peers.size() >= maxPeers)
            {
                const auto slowest = std::min_element (peers.begin(), peers.end(), [] (const auto& a, const auto& b)
                                                       { return a->received() < b->received(); });
                (*slowest)->reply (replyRefused);
                peers.erase (slowest);
            }

            peers.push_back (std::move (peer));
        }
    }

    int listenFd;
    MessageHandler handler;
    int peerDeadlineMs;
    int wakePipe[2] { -1, -1 };
};

//==============================================================================
SingleInstance::SingleInstance (const juce::File& lock, const juce::File& socket, int peerDeadline)
    : lockFile (lock), socketFile (socket), peerDeadlineMs (peerDeadline)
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
        NativePath::removeFile (getRecordFile());
        ::close (listenFd);
        ::unlink (NativePath::toBytes (listeningSocket).c_str());
        listenFd = -1;
        listeningSocket = juce::File();
    }
}

juce::File SingleInstance::getListeningSocket() const
{
    return listeningSocket;
}

juce::File SingleInstance::getRecordFile() const
{
    return NativePath::withFileExtension (lockFile, ".address");
}

bool SingleInstance::acquire()
{
    if (lockFd >= 0)
        return true;

    lockError = 0;
    NativePath::createFolder (lockFile.getParentDirectory());

    const int fd = ::open (NativePath::toBytes (lockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    if (fd < 0)
    {
        lockError = errno;
        return false;
    }

    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno != EWOULDBLOCK)
            lockError = errno;

        ::close (fd);
        return false;
    }

    lockFd = fd;

    // A record left by an instance that ended without removing it names a socket nobody
    // serves any more (or, later, someone else's).
    NativePath::removeFile (getRecordFile());
    return true;
}

int SingleInstance::bindSocket (const juce::File& place)
{
    sockaddr_un address;

    if (const auto path = NativePath::toBytes (place); ! makeAddress (path, address))
    {
        errno = path.empty() ? EINVAL : ENAMETOOLONG;
        return -1;
    }

    NativePath::createFolder (place.getParentDirectory());

    // We hold the lock, so a socket file already there was left by a process that ended.
    ::unlink (address.sun_path);

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);   // the listener never waits in accept

    if (fd < 0)
        return -1;

    const auto oldMask = ::umask (0077);
    const bool bound = ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    const int bindError = errno;
    ::umask (oldMask);

    if (! bound || ::listen (fd, SOMAXCONN) != 0)
    {
        const int error = bound ? errno : bindError;

        if (bound)
            ::unlink (address.sun_path);

        ::close (fd);
        errno = error;
        return -1;
    }

    return fd;
}

bool SingleInstance::startListening (MessageHandler handler)
{
    if (! isPrimary() || listenFd >= 0 || handler == nullptr)
        return false;

    listenProblem.clear();
    juce::StringArray failures;
    juce::Array<juce::File> places { socketFile };

    if (const auto besideLock = NativePath::child (lockFile.getParentDirectory(), socketFile.getFileName()); besideLock != socketFile)
        places.add (besideLock);

    for (const auto& place : places)
    {
        if (const int fd = bindSocket (place); fd >= 0)
        {
            listenFd = fd;
            listeningSocket = place;
            break;
        }

        failures.add (place.getFullPathName() + " (" + juce::String (std::strerror (errno)) + ")");
    }

    if (listenFd < 0)
    {
        listenProblem = "no socket for later launches: it can be bound neither at " + failures.joinIntoString (" nor at ");
        return false;
    }

    listener = std::make_unique<Listener> (listenFd, std::move (handler), peerDeadlineMs);

    if (! listener->start())
    {
        listener.reset();
        ::close (listenFd);
        ::unlink (NativePath::toBytes (listeningSocket).c_str());
        listenFd = -1;
        listenProblem = "no socket for later launches: its listener thread cannot be started";
        listeningSocket = juce::File();
        return false;
    }

    const auto path = NativePath::toBytes (listeningSocket);
    const auto recorded = AtomicFileWriter::write (getRecordFile(), [&path] (juce::OutputStream& out)
    {
        return out.write (path.data(), path.size());
    });

    if (recorded.failed())
        listenProblem = "later launches may not find the socket at " + listeningSocket.getFullPathName() + ": " + recorded.getErrorMessage();

    return true;
}

namespace
{
    /** Waits up to timeoutMs for the listener's answer to a whole message.
        @returns true when it took the message; also when it closed without a word, as listeners
                 of earlier versions do once they have read it
    */
    bool waitForReply (int fd, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

        for (;;)
        {
            pollfd readable { fd, POLLIN, 0 };
            const int ready = ::poll (&readable, 1, msUntil (deadline));

            if (ready < 0 && errno == EINTR)
                continue;

            if (ready <= 0)
                return false;

            char answer = 0;
            const auto n = ::recv (fd, &answer, 1, 0);

            if (n < 0 && errno == EINTR)
                continue;

            return n == 0 || (n == 1 && answer == replyTaken);
        }
    }
}

namespace
{
    /** A connection to the socket at path whose listener runs under this user's id; -1 when
        nothing listens there or someone else does.
    */
    int connectToListener (const std::string& path)
    {
        sockaddr_un address;

        if (! makeAddress (path, address))
            return -1;

        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (fd >= 0 && ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0 && peerHasOurUid (fd))
            return fd;

        if (fd >= 0)
            ::close (fd);

        return -1;
    }

    /** The socket path a record holds: its bytes when they are an absolute path short enough for
        a socket that names a socket (not a link) of this user; empty otherwise.
    */
    std::string readRecord (const juce::File& record)
    {
        juce::MemoryBlock bytes;

        if (RegularFile::read (record, (std::int64_t) maxSocketPathBytes, bytes) != RegularFile::Status::ok)
            return {};

        std::string path (static_cast<const char*> (bytes.getData()), bytes.getSize());
        struct stat info {};

        if (path.empty() || path.front() != '/' || path.find ('\0') != std::string::npos
             || ::lstat (path.c_str(), &info) != 0 || ! S_ISSOCK (info.st_mode) || info.st_uid != ::getuid())
            return {};

        return path;
    }

    /** Connects to the socket where() names (asked again at every try) until the deadline,
        sends the message and waits for the answer.
    */
    template <typename Where>
    bool sendMessage (Where&& where, const juce::String& text, int timeoutMs)
    {
        const auto utf8 = text.toStdString();

        if (utf8.size() > (size_t) SingleInstance::maxMessageBytes)
            return false;

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

        for (;;)
        {
            if (const int fd = connectToListener (where()); fd >= 0)
            {
                const auto size = (juce::uint32) utf8.size();
                const unsigned char header[4] { (unsigned char) (size >> 24), (unsigned char) (size >> 16),
                                                (unsigned char) (size >> 8), (unsigned char) size };
                const bool taken = writeAll (fd, header, sizeof (header)) && writeAll (fd, utf8.data(), utf8.size())
                                && waitForReply (fd, timeoutMs);
                ::close (fd);
                return taken;
            }

            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;

            juce::Thread::sleep (50);
        }
    }
}

bool SingleInstance::sendToRunningInstance (const juce::File& socket, const juce::String& text, int timeoutMs)
{
    const auto path = NativePath::toBytes (socket);
    sockaddr_un address;

    if (! makeAddress (path, address))
        return false;

    return sendMessage ([&path] { return path; }, text, timeoutMs);
}

bool SingleInstance::handOver (const juce::String& text, int timeoutMs) const
{
    const auto record = getRecordFile();
    const auto unrecorded = NativePath::toBytes (socketFile);

    return sendMessage ([&]
    {
        auto recorded = readRecord (record);
        return recorded.empty() ? unrecorded : recorded;
    }, text, timeoutMs);
}
