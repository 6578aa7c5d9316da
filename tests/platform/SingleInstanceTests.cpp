#include "platform/AppFolders.h"
#include "platform/NativePath.h"
#include "platform/SingleInstance.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cerrno>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** Collects what a listener receives, on its thread. */
struct Inbox
{
    std::mutex lock;
    juce::StringArray texts;
    juce::WaitableEvent arrived;

    SingleInstance::MessageHandler handler()
    {
        return [this] (const juce::String& text)
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                texts.add (text);
            }
            arrived.signal();
        };
    }

    juce::StringArray snapshot()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return texts;
    }
};

/** Runs body in a child process and returns its exit status (-1 when it did not exit). */
template <typename Body>
int runInChild (Body body)
{
    const pid_t pid = ::fork();

    if (pid == 0)
        ::_exit (body());

    int status = 0;
    ::waitpid (pid, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

/** Runs body in a child process, as a launch: one that does not end is killed when this object
    goes (after the test has failed waiting for what it should have done), never waited for.
*/
class ChildLaunch
{
public:
    template <typename Body>
    explicit ChildLaunch (Body body) : pid (::fork())
    {
        if (pid == 0)
            ::_exit (body());
    }

    ~ChildLaunch()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    ChildLaunch (const ChildLaunch&) = delete;
    ChildLaunch& operator= (const ChildLaunch&) = delete;

    /** Waits for the launch to end: its exit status, -1 when it did not exit. */
    int wait()
    {
        int status = 0;
        ::waitpid (pid, &status, 0);
        pid = -1;
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    /** Waits for the launch to end, for at most limitMs: its exit status, -1 when it did not
        exit, stillRunning when it had not ended by then (it is killed when this object goes). */
    int waitAtMost (int limitMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

        for (;;)
        {
            int status = 0;

            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            }

            if (juce::Time::getMillisecondCounter() >= end)
                return stillRunning;

            juce::Thread::sleep (10);
        }
    }

    static constexpr int stillRunning = -2;

private:
    pid_t pid;
};

/** A record as a running instance writes it: the socket's path, a 0 byte, the process id. */
std::string recordBytes (const std::string& socketPath, pid_t listener)
{
    return socketPath + std::string (1, '\0') + std::to_string (listener);
}

/** A first instance listening in a folder of its own, with the inbox of what it receives. */
struct ListeningInstance
{
    explicit ListeningInstance (int peerDeadlineMs)
        : first (scratch.getChildFile ("Morvane.lock"), socketFile, peerDeadlineMs)
    {
        EXPECT_TRUE (first.acquire());
        EXPECT_TRUE (first.startListening (inbox.handler()));
    }

    TestFiles::ScratchFolder scratch;
    const juce::File socketFile = scratch.getChildFile ("Morvane.socket");
    Inbox inbox;
    SingleInstance first;
};

/** Connects to the socket; -1 when it cannot. */
int connectTo (const juce::File& socketFile)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);

    if (fd >= 0 && ::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (fd);
        return -1;
    }

    return fd;
}

/** Peers that announce a 4 MiB message and then send it a byte at a time, each byte soon after
    the last (every peer gets one every few milliseconds), until they are told no or dropped.
*/
class TricklingPeers
{
public:
    TricklingPeers (const juce::File& socketFile, int count)
    {
        const unsigned char header[4] { 0, 0x40, 0, 0 };

        for (int i = 0; i < count; ++i)
        {
            const int fd = connectTo (socketFile);
            EXPECT_GE (fd, 0);

            if (fd >= 0 && ::write (fd, header, sizeof (header)) == (ssize_t) sizeof (header))
                fds.push_back (fd);
        }

        trickler = std::thread ([this]
        {
            while (! stop)
            {
                for (const int fd : fds)
                    [[maybe_unused]] const auto n = ::send (fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);

                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });
    }

    ~TricklingPeers()
    {
        stop = true;
        trickler.join();

        for (const int fd : fds)
            ::close (fd);
    }

    /** Waits (at most timeoutMs) until the listener answers or drops peer i.
        @returns the answer byte, 0 when the peer was closed without one, -1 on time-out
    */
    int waitForAnswer (size_t i, int timeoutMs) const
    {
        pollfd readable { fds[i], POLLIN, 0 };

        if (::poll (&readable, 1, timeoutMs) <= 0)
            return -1;

        char answer = 0;
        return ::recv (fds[i], &answer, 1, 0) == 1 ? answer : 0;
    }

    /** How many peers the listener has answered or dropped so far. */
    int answered() const
    {
        int count = 0;

        for (const int fd : fds)
        {
            pollfd readable { fd, POLLIN, 0 };
            count += ::poll (&readable, 1, 0) > 0 ? 1 : 0;
        }

        return count;
    }

private:
    std::vector<int> fds;
    std::atomic<bool> stop { false };
    std::thread trickler;
};

/** A folder of its own directly in /tmp (so every folder on the way is open to other users)
    with the given mode; an empty File when it cannot be made. The caller removes it.
*/
juce::File folderOpenToAll (mode_t mode)
{
    char name[] = "/tmp/morvane-peer-XXXXXX";

    if (::mkdtemp (name) == nullptr || ::chmod (name, mode) != 0)
        return {};

    return juce::File (name);
}

/** Connects to the socket and writes raw bytes, as a misbehaving peer would. */
bool sendRaw (const juce::File& socketFile, const void* data, size_t size)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);

    if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (fd);
        return false;
    }

    const bool ok = ::write (fd, data, size) == (ssize_t) size;
    ::close (fd);
    return ok;
}

/** A socket of this user's on which something other than a running instance listens. */
class OtherListener
{
public:
    enum class Kind
    {
        queueFull,   ///< never accepts, and its queue is full
        answers,     ///< reads each whole message, sends its reply bytes (maybe none) and closes
        silent       ///< reads each whole message and keeps the connection open, saying nothing
    };

    OtherListener (const juce::File& socketFile, Kind k, std::string replyBytes = {})
        : kind (k), reply (std::move (replyBytes))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
        listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ (::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        EXPECT_EQ (::listen (listenFd, 0), 0);
        EXPECT_EQ (::pipe2 (wake, O_CLOEXEC), 0);

        if (kind == Kind::queueFull)
        {
            // Connections nobody accepts, until the system refuses the next one for a full queue.
            for (int i = 0; i < 1000; ++i)
            {
                const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

                if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
                {
                    EXPECT_EQ (errno, EAGAIN);
                    ::close (fd);
                    break;
                }

                held.push_back (fd);
            }

            return;
        }

        server = std::thread ([this] { serve(); });
    }

    ~OtherListener()
    {
        if (server.joinable())
        {
            [[maybe_unused]] const auto n = ::write (wake[1], "x", 1);
            server.join();
        }

        for (const int fd : held)
            ::close (fd);

        for (const int fd : { listenFd, wake[0], wake[1] })
            ::close (fd);
    }

    /** How many connections it has read a whole message from. */
    int messagesRead() const { return messages; }

private:
    /** Waits until fd is readable: false when woken to end first. */
    bool waitFor (int fd)
    {
        pollfd fds[] { { fd, POLLIN, 0 }, { wake[0], POLLIN, 0 } };

        while (::poll (fds, 2, -1) < 0)
            if (errno != EINTR)
                return false;

        return (fds[1].revents & POLLIN) == 0;
    }

    /** Reads size bytes from fd, unless it ends first or this is woken to end. */
    bool readFully (int fd, void* into, size_t size)
    {
        auto* bytes = static_cast<char*> (into);

        while (size > 0)
        {
            if (! waitFor (fd))
                return false;

            const auto n = ::recv (fd, bytes, size, 0);

            if (n <= 0)
                return false;

            bytes += n;
            size -= (size_t) n;
        }

        return true;
    }

    /** Reads one message as a launch sends it: the word, a token when its top bit says so, the text. */
    bool readMessage (int fd)
    {
        unsigned char word[4];

        if (! readFully (fd, word, sizeof (word)))
            return false;

        const auto size = ((size_t) (word[0] & 0x7f) << 24) | ((size_t) word[1] << 16) | ((size_t) word[2] << 8) | word[3];
        std::vector<char> rest (size + ((word[0] & 0x80) != 0 ? 16 : 0));
        return readFully (fd, rest.data(), rest.size());
    }

    void serve()
    {
        while (waitFor (listenFd))
        {
            const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);

            if (fd < 0 || ! readMessage (fd))
            {
                ::close (fd);
                continue;
            }

            ++messages;

            if (kind == Kind::silent)
            {
                held.push_back (fd);
                continue;
            }

            [[maybe_unused]] const auto n = ::send (fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close (fd);
        }
    }

    Kind kind;
    std::string reply;
    int listenFd = -1;
    int wake[2] { -1, -1 };
    std::vector<int> held;
    std::atomic<int> messages { 0 };
    std::thread server;
};
}

TEST (SingleInstance, SecondProcessHandsItsCommandLineToTheFirst)
{
    TestFiles::ScratchFolder scratch;
    const auto lockFile = scratch.getChildFile ("config/Morvane/Morvane.lock");
    const auto socketFile = scratch.getChildFile ("run/Morvane.socket");
    const juce::String commandLine (juce::CharPointer_UTF8 ("/home/u/Bilder/caf\xc3\xa9 \"1\".jpg"));

    SingleInstance first (lockFile, socketFile);
    ASSERT_TRUE (first.acquire());
    Inbox inbox;
    ASSERT_TRUE (first.startListening (inbox.handler()));

    const int childStatus = runInChild ([&]
    {
        SingleInstance second (lockFile, socketFile);

        if (second.acquire())
            return 10;

        return SingleInstance::sendToRunningInstance (socketFile, commandLine) ? 0 : 11;
    });

    EXPECT_EQ (childStatus, 0);
    ASSERT_TRUE (inbox.arrived.wait (5000));
    EXPECT_EQ (inbox.snapshot(), juce::StringArray (commandLine));
}

TEST (SingleInstance, FoldersNamedInLatin1HoldTheLockAndTheSocketUnderTheirOwnBytes)
{
    // Where a HOME holding "\xe0." once made the second launch say that the running instance
    // could not be reached: the lock, the socket and the handed-over name keep their bytes.
    TestFiles::ScratchFolder scratch;
    const auto root = NativePath::toBytes (scratch.get());
    const auto lockFile = juce::File (NativePath::toText ((root + "/caf\xe9\xe0./Morvane/Morvane.lock").c_str()));
    const auto socketFile = juce::File (NativePath::toText ((root + "/run \xe0./Morvane.socket").c_str()));
    const auto commandLine = NativePath::toText ("/home/u/voil\xe0.jpg");

    SingleInstance first (lockFile, socketFile);
    ASSERT_TRUE (first.acquire());
    EXPECT_EQ (first.getLockError(), 0);
    Inbox inbox;
    ASSERT_TRUE (first.startListening (inbox.handler()));
    EXPECT_TRUE (NativePath::isFile (lockFile));
    EXPECT_TRUE (NativePath::exists (socketFile));

    const int childStatus = runInChild ([&]
    {
        SingleInstance second (lockFile, socketFile);

        if (second.acquire() || second.getLockError() != 0)
            return 10;

        return SingleInstance::sendToRunningInstance (socketFile, commandLine) ? 0 : 11;
    });

    EXPECT_EQ (childStatus, 0);
    ASSERT_TRUE (inbox.arrived.wait (5000));
    EXPECT_EQ (NativePath::toBytes (inbox.snapshot()[0]), "/home/u/voil\xe0.jpg");

    // A lock that cannot be made is told from one another process holds.
    SingleInstance nowhere (juce::File (NativePath::toText ((NativePath::toBytes (lockFile) + "/inside.lock").c_str())), socketFile);
    EXPECT_FALSE (nowhere.acquire());
    EXPECT_EQ (nowhere.getLockError(), ENOTDIR);
}

TEST (SingleInstance, LockIsFreeAgainAfterTheFirstEnds)
{
    TestFiles::ScratchFolder scratch;
    const auto lockFile = scratch.getChildFile ("Morvane.lock");
    const auto socketFile = scratch.getChildFile ("Morvane.socket");

    {
        SingleInstance first (lockFile, socketFile);
        ASSERT_TRUE (first.acquire());
        ASSERT_TRUE (first.startListening ([] (const juce::String&) {}));
        EXPECT_TRUE (socketFile.exists());
        EXPECT_EQ (runInChild ([&] { SingleInstance other (lockFile, socketFile); return other.acquire() ? 1 : 0; }), 0);
    }

    EXPECT_FALSE (socketFile.exists());
    EXPECT_EQ (runInChild ([&] { SingleInstance other (lockFile, socketFile); return other.acquire() ? 0 : 1; }), 0);
}

TEST (SingleInstance, StaleSocketIsReplaced)
{
    TestFiles::ScratchFolder scratch;
    const auto lockFile = scratch.getChildFile ("Morvane.lock");
    const auto socketFile = scratch.getChildFile ("Morvane.socket");

    // A socket file whose process is gone: bound, then closed without removing the file.
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        ::close (fd);
    }
    ASSERT_TRUE (socketFile.exists());
    EXPECT_FALSE (SingleInstance::sendToRunningInstance (socketFile, "x", 100));

    SingleInstance first (lockFile, socketFile);
    ASSERT_TRUE (first.acquire());
    Inbox inbox;
    ASSERT_TRUE (first.startListening (inbox.handler()));
    EXPECT_TRUE (SingleInstance::sendToRunningInstance (socketFile, "after"));
    ASSERT_TRUE (inbox.arrived.wait (5000));
    EXPECT_EQ (inbox.snapshot(), juce::StringArray ("after"));
}

TEST (SingleInstance, MalformedMessagesAreDropped)
{
    TestFiles::ScratchFolder scratch;
    const auto socketFile = scratch.getChildFile ("Morvane.socket");
    SingleInstance first (scratch.getChildFile ("Morvane.lock"), socketFile);
    ASSERT_TRUE (first.acquire());
    Inbox inbox;
    ASSERT_TRUE (first.startListening (inbox.handler()));

    const unsigned char huge[] { 0x7f, 0xff, 0xff, 0xff, 'a' };        // claims 2 GiB
    const unsigned char badUtf8[] { 0, 0, 0, 2, 0xc3, 0x28 };           // invalid sequence
    const unsigned char embeddedNul[] { 0, 0, 0, 3, 'a', 0, 'b' };
    const unsigned char truncated[] { 0, 0, 0, 10, 'a', 'b' };          // ends early
    EXPECT_TRUE (sendRaw (socketFile, huge, sizeof (huge)));
    EXPECT_TRUE (sendRaw (socketFile, badUtf8, sizeof (badUtf8)));
    EXPECT_TRUE (sendRaw (socketFile, embeddedNul, sizeof (embeddedNul)));
    EXPECT_TRUE (sendRaw (socketFile, truncated, sizeof (truncated)));
    EXPECT_FALSE (SingleInstance::sendToRunningInstance (socketFile, juce::String::repeatedString ("x", SingleInstance::maxMessageBytes + 1)));

    // The listener is still there, and only the good message arrives.
    EXPECT_TRUE (SingleInstance::sendToRunningInstance (socketFile, ""));
    EXPECT_TRUE (SingleInstance::sendToRunningInstance (socketFile, "good"));

    for (int i = 0; i < 50 && inbox.snapshot().size() < 2; ++i)
        inbox.arrived.wait (100);

    EXPECT_EQ (inbox.snapshot(), juce::StringArray ("", "good"));
}

TEST (SingleInstance, LongCommandLinesAndIdlePeersDoNotStopAHandOver)
{
    TestFiles::ScratchFolder scratch;
    const auto socketFile = scratch.getChildFile ("Morvane.socket");
    SingleInstance first (scratch.getChildFile ("Morvane.lock"), socketFile);
    ASSERT_TRUE (first.acquire());
    Inbox inbox;
    ASSERT_TRUE (first.startListening (inbox.handler()));

    // Twenty peers that connect and say nothing (or half a header), each once held the
    // listener for two seconds.
    std::vector<int> idle;

    for (int i = 0; i < 20; ++i)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);

        if (i % 2 == 1)
        {
            ASSERT_EQ (::write (fd, "\0\0", 2), 2);
        }

        idle.push_back (fd);
    }

    // A command line of a megabyte (a long list of pictures) is handed over whole, at once.
    const auto longLine = juce::String::repeatedString ("/home/u/Bilder/photo.jpg ", 40000);
    ASSERT_GE (longLine.getNumBytesAsUTF8(), (size_t) 1000000);
    EXPECT_TRUE (SingleInstance::sendToRunningInstance (socketFile, longLine));
    ASSERT_TRUE (inbox.arrived.wait (1000)) << "the hand-over waited for the idle peers";
    EXPECT_EQ (inbox.snapshot(), juce::StringArray (longLine));

    // Beyond the limit the sender refuses before connecting.
    EXPECT_FALSE (SingleInstance::sendToRunningInstance (socketFile, juce::String::repeatedString ("x", SingleInstance::maxMessageBytes + 1), 0));

    for (int fd : idle)
        ::close (fd);
}

TEST (SingleInstance, PeersOfAnotherUserAreRefused)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a peer as another user";

    // Every folder on the way must be open to the other user, so that only the peer check
    // stands in the way.
    const auto folder = folderOpenToAll (0755);
    ASSERT_NE (folder, juce::File());
    const auto socketFile = folder.getChildFile ("Morvane.socket");

    {
        SingleInstance first (folder.getChildFile ("Morvane.lock"), socketFile);
        ASSERT_TRUE (first.acquire());
        Inbox inbox;
        ASSERT_TRUE (first.startListening (inbox.handler()));
        ::chmod (socketFile.getFullPathName().toRawUTF8(), 0777);

        // 0: the peer connected and wrote (and must be refused); 21: the system already kept it
        // out (seen under the sanitizers). Either way "intruder" must never arrive.
        const int peerStatus = runInChild ([&]
        {
            if (::setuid (65534) != 0)
                return 20;

            return SingleInstance::sendToRunningInstance (socketFile, "intruder", 1000) ? 0 : 21;
        });
        EXPECT_TRUE (peerStatus == 0 || peerStatus == 21) << peerStatus;

        EXPECT_TRUE (SingleInstance::sendToRunningInstance (socketFile, "own"));
        for (int i = 0; i < 50 && inbox.snapshot().isEmpty(); ++i)
            inbox.arrived.wait (100);

        EXPECT_EQ (inbox.snapshot(), juce::StringArray ("own"));
    }

    folder.deleteRecursively();
}

TEST (SingleInstance, SocketPathTooLongIsRefused)
{
    TestFiles::ScratchFolder scratch;
    const auto socketFile = scratch.getChildFile (juce::String::repeatedString ("s", 200));
    SingleInstance first (scratch.getChildFile ("Morvane.lock"), socketFile);
    ASSERT_TRUE (first.acquire());
    EXPECT_TRUE (first.startListening ([] (const juce::String&) {}));
    EXPECT_EQ (first.getListeningSocket(), scratch.getChildFile ("Morvane.socket"));
    EXPECT_FALSE (SingleInstance::sendToRunningInstance (socketFile, "x", 0));
}

TEST (SingleInstance, TricklingPeersCannotHoldTheSlots)
{
    // Peers of the same user that sent a byte now and then once held every slot for as long as
    // they kept it up: a second launch still exited 0, but its picture opened only after they
    // left. With deadlines out of the way, only the slot rule lets it through here.
    ListeningInstance listening (600000);
    const TricklingPeers peers (listening.socketFile, 80);
    EXPECT_TRUE (SingleInstance::sendToRunningInstance (listening.socketFile, "/home/u/photo.jpg")) << "no answer";
    ASSERT_TRUE (listening.inbox.arrived.wait (60000));
    EXPECT_EQ (listening.inbox.snapshot(), juce::StringArray ("/home/u/photo.jpg"));
    EXPECT_LE (peers.answered(), 80 - 63) << "only the slots the new peers needed were given up";
}

TEST (SingleInstance, APeerMustSendItsWholeMessageByItsDeadlineHoweverItTrickles)
{
    ListeningInstance listening (300);
    const TricklingPeers peer (listening.socketFile, 1);
    EXPECT_EQ (peer.waitForAnswer (0, 60000), 'n') << "the listener never gave up on it";
    EXPECT_TRUE (listening.inbox.snapshot().isEmpty());
}

TEST (SingleInstance, ALaunchThatIsNotAnsweredIsNotTakenForHandedOver)
{
    // A socket that accepts connections but nobody reads: the message fits in its buffer, which
    // once counted as handed over (exit 0).
    TestFiles::ScratchFolder scratch;
    const auto socketFile = scratch.getChildFile ("Morvane.socket");
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    const int deaf = ::socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ (::bind (deaf, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ASSERT_EQ (::listen (deaf, 8), 0);

    // Each launch runs in a child held to a bound far above its own limit, so that one waiting
    // for the answer without a deadline fails here in seconds rather than hanging the suite.
    const auto launch = [&] (const juce::String& line)
    {
        ChildLaunch child ([&] { return SingleInstance::sendToRunningInstance (socketFile, line, 200) ? 1 : 0; });
        return child.waitAtMost (10000);
    };

    EXPECT_EQ (launch ("/home/u/photo.jpg"), 0) << "1: taken for handed over; -2: still waiting after 10 s";

    // A long command line fills the socket's buffer: the launch once waited there for good.
    EXPECT_EQ (launch (juce::String::repeatedString ("/home/u/photo.jpg ", 100000)), 0)
        << "1: taken for handed over; -2: still waiting after 10 s";
    ::close (deaf);
}

namespace
{
    /** The record's bytes; "" when there is none. */
    std::string recordOf (const SingleInstance& instance)
    {
        juce::MemoryBlock bytes;
        return instance.getRecordFile().loadFileAsData (bytes) ? std::string (static_cast<const char*> (bytes.getData()), bytes.getSize())
                                                               : std::string();
    }

    /** A folder's path padded out to at least length bytes, made. */
    juce::File longFolder (const TestFiles::ScratchFolder& scratch, int length)
    {
        const auto padding = juce::jmax (1, length - (int) scratch.get().getFullPathName().getNumBytesAsUTF8());
        const auto folder = scratch.getChildFile (juce::String::repeatedString ("l", padding));
        EXPECT_TRUE (folder.createDirectory());
        return folder;
    }
}

TEST (SingleInstance, ALaunchFindsTheRunningInstanceWhereverItListens)
{
    // The window picks its socket's place at start, a later launch picks again: where their
    // environments differ (the runtime folder appeared meanwhile) or the first place could not
    // be bound, every later launch once said the running instance could not be reached.
    TestFiles::ScratchFolder scratch;
    const auto lockFile = scratch.getChildFile ("config/Morvane/Morvane.lock");
    const auto besideLock = lockFile.getSiblingFile ("Morvane.socket");
    ASSERT_TRUE (scratch.getChildFile ("file").replaceWithText ("not a folder"));

    struct Case
    {
        const char* what;
        juce::File windowPlace, launchPlace;   // where each would put the socket
    };

    const Case cases[] = {
        { "the runtime folder appeared", besideLock, scratch.getChildFile ("run/Morvane.socket") },
        { "the runtime folder's path is too long", longFolder (scratch, 110).getChildFile ("Morvane.socket"), {} },
        { "the runtime folder is a file", scratch.getChildFile ("file/Morvane.socket"), {} },
    };

    for (const auto& c : cases)
    {
        SingleInstance first (lockFile, c.windowPlace);
        ASSERT_TRUE (first.acquire());
        Inbox inbox;
        ASSERT_TRUE (first.startListening (inbox.handler())) << c.what << ": " << first.getListenProblem();
        EXPECT_EQ (first.getListenProblem(), "") << c.what;
        EXPECT_EQ (first.getListeningSocket(), besideLock) << c.what;
        EXPECT_EQ (recordOf (first), recordBytes (besideLock.getFullPathName().toStdString(), ::getpid())) << c.what;

        const auto launchPlace = c.launchPlace != juce::File() ? c.launchPlace : c.windowPlace;
        scratch.getChildFile ("run/dconf").createDirectory();
        const int childStatus = runInChild ([&]
        {
            SingleInstance launch (lockFile, launchPlace);
            return launch.acquire() ? 10 : launch.handOver (c.what) ? 0 : 11;
        });

        EXPECT_EQ (childStatus, 0) << c.what;
        ASSERT_TRUE (inbox.arrived.wait (5000)) << c.what;
        EXPECT_EQ (inbox.snapshot(), juce::StringArray (c.what));

        first.stopListening();
        EXPECT_FALSE (NativePath::exists (besideLock)) << c.what;
        EXPECT_FALSE (NativePath::exists (first.getRecordFile())) << c.what;
    }
}

TEST (SingleInstance, AnInstanceThatCannotListenSaysWhereItTried)
{
    TestFiles::ScratchFolder scratch;
    // Both places too long for a socket: the one asked for, and the one beside the lock.
    const auto config = longFolder (scratch, 110), runtime = longFolder (scratch, 120);
    SingleInstance first (config.getChildFile ("Morvane.lock"), runtime.getChildFile ("Morvane.socket"));
    ASSERT_TRUE (first.acquire());
    EXPECT_FALSE (first.startListening ([] (const juce::String&) {}));

    const auto tooLong = " (" + juce::String (std::strerror (ENAMETOOLONG)) + ")";
    EXPECT_EQ (first.getListenProblem(), "no socket for later launches: it can be bound neither at "
                                         + runtime.getChildFile ("Morvane.socket").getFullPathName() + tooLong
                                         + " nor at " + config.getChildFile ("Morvane.socket").getFullPathName() + tooLong);
    EXPECT_EQ (first.getListeningSocket(), juce::File());
    EXPECT_FALSE (NativePath::exists (first.getRecordFile()));
}

TEST (SingleInstance, ALaunchFollowsOnlyARecordOfASocketOfItsOwnUserThatItsListenerVouchesFor)
{
    TestFiles::ScratchFolder scratch;
    const auto lockFile = scratch.getChildFile ("Morvane.lock");
    const auto socketFile = scratch.getChildFile ("Morvane.socket");

    // A window killed while it listened leaves its record: the next one to hold the lock drops
    // it before it listens, so no launch is sent to the socket the record names meanwhile.
    EXPECT_EQ (runInChild ([&]
    {
        SingleInstance killed (lockFile, scratch.getChildFile ("old.socket"));
        ::_exit (killed.acquire() && killed.startListening ([] (const juce::String&) {}) ? 0 : 1);
        return 1;
    }), 0);
    SingleInstance first (lockFile, socketFile);
    ASSERT_EQ (recordOf (first).substr (0, recordOf (first).find ('\0')), scratch.getChildFile ("old.socket").getFullPathName().toStdString());
    ASSERT_TRUE (first.acquire());
    EXPECT_FALSE (NativePath::exists (first.getRecordFile()));

    // The decoy is a running instance of this process, so only the record's checks keep a
    // launch from it.
    Inbox inbox, decoyInbox;
    ASSERT_TRUE (first.startListening (inbox.handler()));
    const auto decoySocket = scratch.getChildFile ("decoy/Morvane.socket");
    SingleInstance decoy (scratch.getChildFile ("decoy/Morvane.lock"), decoySocket);
    ASSERT_TRUE (decoy.acquire() && decoy.startListening (decoyInbox.handler()));
    const auto decoyPath = decoySocket.getFullPathName().toStdString();
    ASSERT_EQ (::symlink (decoyPath.c_str(), scratch.getChildFile ("link.socket").getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        const char* what;
        std::string record;
        bool followed;
    };

    const auto vouched = [] (const std::string& path) { return recordBytes (path, ::getpid()); };
    const Case cases[] = {
        { "the socket", vouched (decoyPath), true },
        { "a link to it", vouched (scratch.getChildFile ("link.socket").getFullPathName().toStdString()), false },
        { "a relative path", vouched ("decoy/Morvane.socket"), false },
        { "a file", vouched (first.getRecordFile().getFullPathName().toStdString()), false },
        { "a 0 after the path", decoyPath + std::string (1, '\0'), false },
        { "a path too long for a socket", vouched (decoyPath + std::string (120, '/')), false },
        { "an earlier version's record, without a process", decoyPath, false },
        { "another process", recordBytes (decoyPath, ::getppid()), false },
        { "a process id that is no number", decoyPath + std::string (1, '\0') + "1x", false },
    };

    // Each launch runs in the scratch folder, where a relative path would lead to the decoy.
    const auto launchFromScratch = [&] (const char* what)
    {
        ChildLaunch launch ([&]
        {
            if (::chdir (scratch.get().getFullPathName().toRawUTF8()) != 0)
                return 12;

            SingleInstance second (lockFile, socketFile);
            return second.acquire() ? 10 : second.handOver (what) ? 0 : 11;
        });
        return launch.wait();
    };

    const auto expectReached = [] (Inbox& reached, const char* what)
    {
        ASSERT_TRUE (reached.arrived.wait (60000)) << what;
        EXPECT_EQ (reached.snapshot().joinIntoString ("|"), what);
        const std::lock_guard<std::mutex> guard (reached.lock);
        reached.texts.clear();
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (first.getRecordFile().replaceWithData (c.record.data(), c.record.size()));
        EXPECT_EQ (launchFromScratch (c.what), 0) << c.what;
        expectReached (c.followed ? decoyInbox : inbox, c.what);
    }

    // A socket file of another owner, though its listener is this user's.
    if (::getuid() != 0)
        return;

    ASSERT_EQ (::lchown (decoyPath.c_str(), 65534, 65534), 0);
    const auto record = vouched (decoyPath);
    ASSERT_TRUE (first.getRecordFile().replaceWithData (record.data(), record.size()));
    EXPECT_EQ (launchFromScratch ("another owner's socket file"), 0);
    expectReached (inbox, "another owner's socket file");
    EXPECT_TRUE (decoyInbox.snapshot().isEmpty());
}

TEST (SingleInstance, ALaunchTakesOnlyTheWindowsOwnAnswerAndThenTriesTheUsualPlace)
{
    // The record names a socket of this user (its listener this very process, so that the
    // record is followed) on which no running instance answers; the window listens where it
    // usually does.
    struct Case
    {
        const char* what;
        OtherListener::Kind kind;
        std::string reply;
    };

    const Case cases[] = {
        { "a full queue", OtherListener::Kind::queueFull, {} },
        { "a close without a word", OtherListener::Kind::answers, {} },
        { "'y' without the token", OtherListener::Kind::answers, "y" },
        { "'y' with another token", OtherListener::Kind::answers, "y" + std::string (16, '\x01') },
        { "no answer", OtherListener::Kind::silent, {} },
    };

    for (const auto& c : cases)
    {
        ListeningInstance window (SingleInstance::defaultPeerDeadlineMs);
        const OtherListener other (window.scratch.getChildFile ("other.socket"), c.kind, c.reply);
        const auto record = recordBytes (window.scratch.getChildFile ("other.socket").getFullPathName().toStdString(), ::getpid());
        ASSERT_TRUE (window.first.getRecordFile().replaceWithData (record.data(), record.size()));

        ChildLaunch launch ([&]
        {
            SingleInstance second (window.first.getLockFile(), window.socketFile);
            return second.acquire() ? 10 : second.handOver (c.what) ? 0 : 11;
        });

        ASSERT_TRUE (window.inbox.arrived.wait (60000)) << c.what << ": the picture never reached the window";
        EXPECT_EQ (launch.wait(), 0) << c.what;
        EXPECT_EQ (window.inbox.snapshot(), juce::StringArray (c.what));
        EXPECT_LE (other.messagesRead(), 1) << c.what << ": told again";
    }
}

TEST (SingleInstance, TwoSettingsFoldersSharingARuntimeFolderKeepAWindowEach)
{
    TestFiles::ScratchFolder scratch;
    const auto savedConfig = std::getenv ("XDG_CONFIG_HOME") != nullptr ? std::string (std::getenv ("XDG_CONFIG_HOME")) : std::string();
    const auto savedRuntime = std::string (std::getenv ("XDG_RUNTIME_DIR") != nullptr ? std::getenv ("XDG_RUNTIME_DIR") : "");
    const auto runtime = scratch.getChildFile ("run");
    ASSERT_TRUE (runtime.createDirectory());
    ::setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);

    struct Settings
    {
        juce::File lockFile, socketFile;
    };

    // Where each settings folder's window and launches look, as the program works them out.
    const auto settingsIn = [&] (const char* config)
    {
        ::setenv ("XDG_CONFIG_HOME", scratch.getChildFile (config).getFullPathName().toRawUTF8(), 1);
        return Settings { NativePath::child (AppFolders::getApplicationFolder(), "Morvane.lock"), AppFolders::getSocketFile() };
    };

    const Settings a = settingsIn ("A"), b = settingsIn ("B");
    savedConfig.empty() ? ::unsetenv ("XDG_CONFIG_HOME") : ::setenv ("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    savedRuntime.empty() ? ::unsetenv ("XDG_RUNTIME_DIR") : ::setenv ("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    EXPECT_EQ (a.socketFile.getParentDirectory(), runtime);
    EXPECT_EQ (b.socketFile.getParentDirectory(), runtime);
    EXPECT_NE (a.socketFile, b.socketFile);

    // Also where both name one socket (as earlier versions did): the second window leaves the
    // first one's socket alone and listens beside its own lock.
    const juce::File shared = runtime.getChildFile ("Morvane.socket");
    const Settings cases[][2] = { { a, b }, { { a.lockFile, shared }, { b.lockFile, shared } } };

    for (const auto& pair : cases)
    {
        std::vector<std::unique_ptr<SingleInstance>> windows;
        Inbox inboxes[2];

        for (int i = 0; i < 2; ++i)
        {
            windows.push_back (std::make_unique<SingleInstance> (pair[i].lockFile, pair[i].socketFile));
            ASSERT_TRUE (windows[(size_t) i]->acquire());
            ASSERT_TRUE (windows[(size_t) i]->startListening (inboxes[i].handler())) << windows[(size_t) i]->getListenProblem();
        }

        EXPECT_EQ (windows[0]->getListeningSocket(), pair[0].socketFile);
        EXPECT_NE (windows[1]->getListeningSocket(), windows[0]->getListeningSocket());

        for (int i = 0; i < 2; ++i)
        {
            const juce::String picture = i == 0 ? "/home/u/a.jpg" : "/home/u/b.jpg";
            ChildLaunch launch ([&]
            {
                SingleInstance second (pair[i].lockFile, pair[i].socketFile);
                return second.acquire() ? 10 : second.handOver (picture) ? 0 : 11;
            });

            ASSERT_TRUE (inboxes[i].arrived.wait (60000)) << picture;
            EXPECT_EQ (launch.wait(), 0) << picture;
        }

        EXPECT_EQ (inboxes[0].snapshot(), juce::StringArray ("/home/u/a.jpg"));
        EXPECT_EQ (inboxes[1].snapshot(), juce::StringArray ("/home/u/b.jpg"));

        // Each window removes its own socket alone.
        const auto firstSocket = windows[0]->getListeningSocket();
        windows[1].reset();
        EXPECT_TRUE (NativePath::exists (firstSocket));
        windows[0].reset();
        EXPECT_FALSE (NativePath::exists (firstSocket));
    }
}

TEST (SingleInstance, AWindowRemovesOnlyTheSocketItBound)
{
    // Something put its own socket in the window's place meanwhile (a window of an earlier
    // version removed the file and bound there): it keeps it when the window ends.
    ListeningInstance window (SingleInstance::defaultPeerDeadlineMs);
    ASSERT_TRUE (NativePath::removeFile (window.socketFile));
    const OtherListener other (window.socketFile, OtherListener::Kind::answers);
    window.first.stopListening();
    EXPECT_TRUE (NativePath::exists (window.socketFile));
    EXPECT_FALSE (NativePath::exists (window.first.getRecordFile()));
}

TEST (SingleInstance, ALaunchSendsNothingToAListenerOfAnotherUser)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";

    // A listener of another user where the launch looks (a folder open to all): its socket file
    // is bound by this user, so that only the listener's own user id gives it away, and the
    // record names its process. The launch must tell it nothing and reach the window where the
    // window usually listens.
    const auto folder = folderOpenToAll (0777);
    ASSERT_NE (folder, juce::File());
    const std::string path = folder.getChildFile ("other.socket").getFullPathName().toStdString();
    int ready[2], done[2];
    ASSERT_EQ (::pipe (ready), 0);
    ASSERT_EQ (::pipe (done), 0);

    const pid_t pid = ::fork();

    if (pid == 0)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);

        if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::chmod (path.c_str(), 0777) != 0
             || ::setuid (65534) != 0 || ::listen (fd, 16) != 0 || ::write (ready[1], "r", 1) != 1)
            ::_exit (20);

        // Until the test says the launch has ended, then once more for what is already queued:
        // whatever reaches it is told.
        std::vector<int> peers;
        bool told = false, ending = false;

        for (;;)
        {
            std::vector<pollfd> fds { { ending ? -1 : done[0], POLLIN, 0 }, { fd, POLLIN, 0 } };

            for (const int peer : peers)
                fds.push_back ({ peer, POLLIN, 0 });

            const int events = ::poll (fds.data(), fds.size(), ending ? 0 : -1);

            if (events == 0 || (events < 0 && errno != EINTR))
                break;

            ending = ending || (fds[0].revents & POLLIN) != 0;
            std::vector<int> open;

            for (size_t i = 2; i < fds.size(); ++i)
            {
                char bytes[64];
                const auto n = fds[i].revents != 0 ? ::recv (fds[i].fd, bytes, sizeof (bytes), 0) : -1;
                told = told || n > 0;
                fds[i].revents == 0 || n > 0 ? open.push_back (fds[i].fd) : (void) ::close (fds[i].fd);
            }

            if ((fds[1].revents & POLLIN) != 0)
                if (const int peer = ::accept4 (fd, nullptr, nullptr, SOCK_NONBLOCK); peer >= 0)
                    open.push_back (peer);

            peers.swap (open);
        }

        ::_exit (told ? 1 : 0);
    }

    char byte = 0;
    ASSERT_EQ (::read (ready[0], &byte, 1), 1);

    {
        const auto lockFile = folder.getChildFile ("Morvane.lock");
        const auto socketFile = folder.getChildFile ("Morvane.socket");
        SingleInstance window (lockFile, socketFile);
        Inbox inbox;
        ASSERT_TRUE (window.acquire() && window.startListening (inbox.handler()));
        const auto record = recordBytes (path, pid);
        ASSERT_TRUE (window.getRecordFile().replaceWithData (record.data(), record.size()));

        SingleInstance launch (lockFile, socketFile);
        ASSERT_FALSE (launch.acquire());
        EXPECT_TRUE (launch.handOver ("/root/secret.jpg"));
        EXPECT_EQ (inbox.snapshot(), juce::StringArray ("/root/secret.jpg"));
        EXPECT_FALSE (SingleInstance::sendToRunningInstance (juce::File (path), "/root/secret.jpg", 0));
    }

    ASSERT_EQ (::write (done[1], "d", 1), 1);
    int status = 0;
    ::waitpid (pid, &status, 0);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the other user's listener was told the message";

    for (const int fd : { ready[0], ready[1], done[0], done[1] })
        ::close (fd);

    folder.deleteRecursively();
}
