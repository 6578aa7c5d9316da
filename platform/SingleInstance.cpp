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
#include <sys/random.h>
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

/** The top bit of a message's first word: a token follows the word, and the answer carries it. */
constexpr juce::uint32 tokenFlag = 0x80000000u;

/** A launch's token for one connection: drawn afresh, sent with the message, and answered back
    only by a listener that read it.
*/
constexpr std::size_t tokenBytes = 16;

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
    size_t received() const noexcept { return headerBytes + tokenReceived + body.size(); }

    /** Reads what the peer has sent so far.
        @returns done once the whole message is here (getText()), broken when the peer ended
                 early, failed or broke a rule, reading otherwise
    */
    State readAvailable()
    {
        for (;;)
        {
            char chunk[65536];
            void* into = chunk;
            size_t wanted = 0;

            if (headerBytes < sizeof (header))
            {
                into = header + headerBytes;
                wanted = sizeof (header) - headerBytes;
            }
            else if (tokenReceived < tokenLength())
            {
                into = token + tokenReceived;
                wanted = tokenLength() - tokenReceived;
            }
            else
            {
                wanted = juce::jmin (sizeof (chunk), expected - body.size());
            }

            const auto n = ::recv (fd, into, wanted, 0);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return State::reading;

            if (n <= 0)
                return State::broken;

            if (headerBytes < sizeof (header))
            {
                headerBytes += (size_t) n;

                if (headerBytes < sizeof (header))
                    continue;

                const auto word = ((juce::uint32) header[0] << 24) | ((juce::uint32) header[1] << 16)
                                | ((juce::uint32) header[2] << 8) | (juce::uint32) header[3];
                withToken = (word & tokenFlag) != 0;
                expected = word & ~tokenFlag;

                if (expected > (size_t) SingleInstance::maxMessageBytes)
                    return State::broken;
            }
            else if (tokenReceived < tokenLength())
            {
                tokenReceived += (size_t) n;
            }
            else
            {
                body.insert (body.end(), chunk, chunk + n);
            }

            if (tokenReceived == tokenLength() && body.size() == expected)
                return isWellFormed() ? State::done : State::broken;
        }
    }

    juce::String getText() const { return juce::String::fromUTF8 (body.data(), (int) body.size()); }

    /** Tells the peer whether its message was taken, with its token when it sent one whole (it
        may be gone: nothing waits).
    */
    void reply (char answer) noexcept
    {
        unsigned char bytes[1 + tokenBytes] { (unsigned char) answer };
        const bool tokenHere = withToken && tokenReceived == tokenBytes;

        if (tokenHere)
            std::memcpy (bytes + 1, token, tokenBytes);

        [[maybe_unused]] const auto n = ::send (fd, bytes, tokenHere ? sizeof (bytes) : 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }

private:
    bool isWellFormed() const
    {
        return body.empty()
            || (juce::CharPointer_UTF8::isValidString (body.data(), (int) body.size())
                 && std::memchr (body.data(), 0, body.size()) == nullptr);
    }

    size_t tokenLength() const noexcept { return withToken ? tokenBytes : 0; }

    int fd;
    juce::uint32 deadline;
    unsigned char header[4] {};
    unsigned char token[tokenBytes] {};
    bool withToken = false;
    size_t headerBytes = 0, tokenReceived = 0, expected = 0;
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
namespace
{
    /** A socket connected to the one at path, made without waiting: -1 when nothing listens
        there, its queue is full, or the path is no socket's.
    */
    int connectNow (const std::string& path)
    {
        sockaddr_un address;

        if (! makeAddress (path, address))
            return -1;

        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

        if (fd >= 0 && ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
            return fd;

        if (fd >= 0)
            ::close (fd);

        return -1;
    }

    /** True when something listens on the socket file at path (its queue may be full), or
        when the file is there but is no socket this process may tell stale: a place not to
        bind at. A stale socket (nothing listens on it) is removed.
    */
    bool placeIsTaken (const char* path)
    {
        struct stat info {};

        if (::lstat (path, &info) != 0)
            return false;

        if (! S_ISSOCK (info.st_mode))
            return true;

        sockaddr_un address;
        const int probe = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

        if (probe < 0 || ! makeAddress (path, address))
        {
            if (probe >= 0)
                ::close (probe);

            return true;
        }

        const bool connected = ::connect (probe, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
        const int error = errno;
        ::close (probe);

        if (connected || error != ECONNREFUSED)
            return true;

        return ::unlink (path) != 0 && errno != ENOENT;
    }
}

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

        // Only the file bound here: one put in its place since belongs to someone else.
        const auto path = NativePath::toBytes (listeningSocket);
        struct stat info {};

        if (::lstat (path.c_str(), &info) == 0 && info.st_dev == listeningDevice && info.st_ino == listeningInode)
            ::unlink (path.c_str());

        ::close (listenFd);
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

juce::Array<juce::File> SingleInstance::getPlaces() const
{
    juce::Array<juce::File> places { socketFile };

    if (const auto besideLock = NativePath::withFileExtension (lockFile, ".socket"); besideLock != socketFile)
        places.add (besideLock);

    return places;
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

    // The lock covers this settings folder only: a window of other settings, or another
    // program, may answer on a socket here, and keeps it.
    if (placeIsTaken (address.sun_path))
    {
        errno = EADDRINUSE;
        return -1;
    }

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);   // the listener never waits in accept

    if (fd < 0)
        return -1;

    const auto oldMask = ::umask (0077);
    const bool bound = ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    const int bindError = errno;
    ::umask (oldMask);
    struct stat info {};

    if (! bound || ::listen (fd, SOMAXCONN) != 0 || ::lstat (address.sun_path, &info) != 0)
    {
        const int error = bound ? errno : bindError;

        if (bound)
            ::unlink (address.sun_path);

        ::close (fd);
        errno = error;
        return -1;
    }

    listeningDevice = info.st_dev;
    listeningInode = info.st_ino;
    return fd;
}

bool SingleInstance::startListening (MessageHandler handler)
{
    if (! isPrimary() || listenFd >= 0 || handler == nullptr)
        return false;

    listenProblem.clear();
    juce::StringArray failures;

    for (const auto& place : getPlaces())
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
        listenProblem = "no socket for later launches: "
                      + (failures.size() == 1 ? "it cannot be bound at " + failures[0]
                                              : "it can be bound neither at " + failures.joinIntoString (" nor at "));
        return false;
    }

    listener = std::make_unique<Listener> (listenFd, std::move (handler), peerDeadlineMs);

    if (! listener->start())
    {
        listener.reset();
        ::unlink (NativePath::toBytes (listeningSocket).c_str());
        ::close (listenFd);
        listenFd = -1;
        listenProblem = "no socket for later launches: its listener thread cannot be started";
        listeningSocket = juce::File();
        return false;
    }

    auto record = NativePath::toBytes (listeningSocket);
    record += '\0';
    record += std::to_string (::getpid());

    const auto recorded = AtomicFileWriter::write (getRecordFile(), [&record] (juce::OutputStream& out)
    {
        return out.write (record.data(), record.size());
    });

    if (recorded.failed())
        listenProblem = "later launches may not find the socket at " + listeningSocket.getFullPathName() + ": " + recorded.getErrorMessage();

    return true;
}

namespace
{
    /** A socket a launch may send to, and the process that must listen on it (0: any of this
        user's).
    */
    struct Destination
    {
        std::string path;
        pid_t listener = 0;
    };

    /** What came of one connection. */
    enum class Outcome
    {
        taken,          ///< the running instance answered that it took the message
        refused,        ///< the running instance answered that it did not
        notTheWindow,   ///< the peer is not one to send to, or answered as no running instance does
        nobody          ///< nothing to connect to now
    };

    /** True when the peer runs under this user's id, and is the process named (when one is). */
    bool peerIs (int fd, pid_t listener)
    {
        ucred credentials {};
        socklen_t length = sizeof (credentials);

        return ::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
            && credentials.uid == ::getuid() && (listener == 0 || credentials.pid == listener);
    }

    /** A fresh token for one connection. */
    void drawToken (unsigned char (&token)[tokenBytes])
    {
        if (::getrandom (token, tokenBytes, 0) == (ssize_t) tokenBytes)
            return;

        auto& random = juce::Random::getSystemRandom();

        for (auto& byte : token)
            byte = (unsigned char) random.nextInt (256);
    }

    /** Sends all the bytes on a socket that never blocks, waiting for room until deadline. */
    bool sendAll (int fd, const void* data, size_t size, juce::uint32 deadline)
    {
        const auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto n = ::send (fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);

            if (n > 0)
            {
                bytes += n;
                size -= (size_t) n;
                continue;
            }

            if (n < 0 && errno == EINTR)
                continue;

            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return false;

            pollfd writable { fd, POLLOUT, 0 };

            if (const int ready = ::poll (&writable, 1, msUntil (deadline)); ready == 0 || (ready < 0 && errno != EINTR))
                return false;
        }

        return true;
    }

    /** Reads up to size bytes until the peer closes, they are all here, or the deadline.
        @returns how many arrived
    */
    size_t receiveUpTo (int fd, unsigned char* into, size_t size, juce::uint32 deadline)
    {
        size_t received = 0;

        while (received < size)
        {
            const auto n = ::recv (fd, into + received, size - received, MSG_DONTWAIT);

            if (n > 0)
            {
                received += (size_t) n;
                continue;
            }

            if (n < 0 && errno == EINTR)
                continue;

            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                break;

            pollfd readable { fd, POLLIN, 0 };

            if (const int ready = ::poll (&readable, 1, msUntil (deadline)); ready == 0 || (ready < 0 && errno != EINTR))
                break;
        }

        return received;
    }

    /** Sends the message with a fresh token on a connected socket and reads the answer, all
        by the deadline.
    */
    Outcome exchange (int fd, const std::string& utf8, juce::uint32 deadline)
    {
        unsigned char token[tokenBytes];
        drawToken (token);

        const auto word = (juce::uint32) utf8.size() | tokenFlag;
        const unsigned char header[4] { (unsigned char) (word >> 24), (unsigned char) (word >> 16),
                                        (unsigned char) (word >> 8), (unsigned char) word };

        const bool sent = sendAll (fd, header, sizeof (header), deadline) && sendAll (fd, token, sizeof (token), deadline)
                       && sendAll (fd, utf8.data(), utf8.size(), deadline);

        unsigned char answer[1 + tokenBytes] {};

        if (receiveUpTo (fd, answer, sizeof (answer), deadline) != sizeof (answer)
             || std::memcmp (answer + 1, token, tokenBytes) != 0)
            return Outcome::notTheWindow;

        if (answer[0] == replyRefused)
            return Outcome::refused;

        return sent && answer[0] == replyTaken ? Outcome::taken : Outcome::notTheWindow;
    }

    /** The socket a record names and the process that recorded it; an empty path unless the
        bytes are an absolute path short enough for a socket that names a socket file (not a
        link) of this user, followed by a 0 byte and a process id.
    */
    Destination readRecord (const juce::File& record)
    {
        constexpr std::int64_t maxRecordBytes = (std::int64_t) maxSocketPathBytes + 1 + 10;
        juce::MemoryBlock bytes;

        if (RegularFile::read (record, maxRecordBytes, bytes) != RegularFile::Status::ok)
            return {};

        const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
        const auto end = text.find ('\0');

        if (end == std::string::npos)
            return {};   // an earlier version's record: no process vouches for its socket

        const auto path = text.substr (0, end), digits = text.substr (end + 1);
        struct stat info {};

        if (path.empty() || path.front() != '/' || path.size() > maxSocketPathBytes
             || ::lstat (path.c_str(), &info) != 0 || ! S_ISSOCK (info.st_mode) || info.st_uid != ::getuid())
            return {};

        if (digits.empty() || digits.size() > 9 || digits.front() == '0'
             || ! std::all_of (digits.begin(), digits.end(), [] (char c) { return c >= '0' && c <= '9'; }))
            return {};

        return { path, (pid_t) std::stoi (digits) };
    }

    /** Sends the message to the first of the destinations (asked again at every round) whose
        listener answers, until the deadline; a destination that answered as no running
        instance does is passed over from then on.
    */
    template <typename Destinations>
    bool sendMessage (Destinations&& destinations, const juce::String& text, int timeoutMs)
    {
        const auto utf8 = text.toStdString();

        if (utf8.size() > (size_t) SingleInstance::maxMessageBytes)
            return false;

        timeoutMs = juce::jmax (0, timeoutMs);
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        std::vector<std::string> passedOver;

        for (;;)
        {
            for (const auto& destination : destinations())
            {
                if (std::find (passedOver.begin(), passedOver.end(), destination.path) != passedOver.end())
                    continue;

                const int fd = connectNow (destination.path);

                if (fd < 0)
                    continue;

                // A peer not vouched for is told nothing; one that is has a limit of its own.
                const auto outcome = peerIs (fd, destination.listener)
                                   ? exchange (fd, utf8, juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs)
                                   : Outcome::notTheWindow;
                ::close (fd);

                if (outcome == Outcome::taken || outcome == Outcome::refused)
                    return outcome == Outcome::taken;

                passedOver.push_back (destination.path);
            }

            if (msUntil (deadline) == 0)
                return false;

            juce::Thread::sleep (juce::jmin (50, msUntil (deadline)));
        }
    }
}

bool SingleInstance::sendToRunningInstance (const juce::File& socket, const juce::String& text, int timeoutMs)
{
    const auto path = NativePath::toBytes (socket);
    sockaddr_un address;

    if (! makeAddress (path, address))
        return false;

    return sendMessage ([&path] { return std::vector<Destination> { { path, 0 } }; }, text, timeoutMs);
}

bool SingleInstance::handOver (const juce::String& text, int timeoutMs) const
{
    const auto record = getRecordFile();
    std::vector<std::string> usual;

    for (const auto& place : getPlaces())
        usual.push_back (NativePath::toBytes (place));

    return sendMessage ([&]
    {
        std::vector<Destination> destinations;

        if (auto recorded = readRecord (record); ! recorded.path.empty())
            destinations.push_back (std::move (recorded));

        for (const auto& path : usual)
            if (destinations.empty() || destinations.front().path != path)
                destinations.push_back ({ path, 0 });

        return destinations;
    }, text, timeoutMs);
}
