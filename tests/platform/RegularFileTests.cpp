/*
 * Checks that a path given to RegularFile ends either in the bytes of an ordinary file or in a
 * Status that tells why not. The refusal test sends one table of paths through both open and read
 * with the same cap, so the two must agree on each reason. The other tests cover the cap's edge,
 * links, a file that grows while its stream is open, and missing read permission. Each test builds
 * its files in a scratch folder of its own, so they share no state and can run in any order.
 */
#include "platform/RegularFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Status = RegularFile::Status;

TEST (RegularFile, AnythingButARegularFileIsRefusedAtOnce)
{
    TestFiles::ScratchFolder scratch;
    const auto fifo = scratch.getChildFile ("fifo.jpg");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zeroLink = scratch.getChildFile ("zero.mvd");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zeroLink, true));
    const auto loop = scratch.getChildFile ("loop.png");
    // The link names itself, so resolving it fails before any file is reached; that counts as a
    // read error, not as a missing file.
    ASSERT_TRUE (loop.createSymbolicLink (loop, true));
    const auto socketFile = scratch.getChildFile ("socket.pre");
    const int socketFd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the array holds keeps the final zero from the initialiser, so the
    // path stays terminated.
    std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    ASSERT_EQ (::bind (socketFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    const auto big = scratch.getChildFile ("big.bin");
    ASSERT_TRUE (big.replaceWithText ("0123456789"));

    struct Case { juce::File file; Status status; };
    // The loop's cap is 9 and big.bin holds 10 bytes, so it is one byte over. A path that runs
    // through a plain file counts as missing, as does an empty File.
    const Case cases[] = {
        { fifo, Status::notRegularFile },                    // nobody writes: an open would wait forever
        { zeroLink, Status::notRegularFile },                // never ends
        { scratch.get(), Status::notRegularFile },
        { socketFile, Status::notRegularFile },
        { juce::File ("/dev/null"), Status::notRegularFile },
        { loop, Status::readError },
        { scratch.getChildFile ("missing"), Status::missing },
        { big.getChildFile ("below a file"), Status::missing },
        { juce::File(), Status::missing },
        { big, Status::tooLarge },
    };

    for (const auto& c : cases)
    {
        const auto started = juce::Time::getMillisecondCounter();
        // Starts as ok, which no case expects, so an open that failed without setting the status
        // would be noticed.
        Status status = Status::ok;
        EXPECT_EQ (RegularFile::open (c.file, 9, status), nullptr) << c.file.getFullPathName();
        EXPECT_EQ (status, c.status) << c.file.getFullPathName();

        // Filled beforehand so that the emptiness check proves a failed read clears what the
        // caller's block held.
        juce::MemoryBlock bytes ("left over", 9);
        EXPECT_EQ (RegularFile::read (c.file, 9, bytes), c.status) << c.file.getFullPathName();
        EXPECT_TRUE (bytes.isEmpty());
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u) << c.file.getFullPathName();
    }

    ::close (socketFd);
    EXPECT_EQ (RegularFile::describe (Status::notRegularFile), "is not a regular file");
    EXPECT_EQ (RegularFile::describe (Status::tooLarge), "is too large");
}

TEST (RegularFile, ReadsTheWholeFileUpToItsCapAndNoMoreThanItHadWhenOpened)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("ten.bin");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));

    juce::MemoryBlock bytes;
    // The cap is inclusive: 10 bytes pass with a cap of 10.
    EXPECT_EQ (RegularFile::read (file, 10, bytes), Status::ok);
    EXPECT_EQ (bytes.toString(), "0123456789");

    // Through a link, and an empty file.
    const auto link = scratch.getChildFile ("link");
    ASSERT_TRUE (file.createSymbolicLink (link, true));
    EXPECT_EQ (RegularFile::read (link, 10, bytes), Status::ok);
    EXPECT_EQ (bytes.getSize(), 10u);
    const auto empty = scratch.getChildFile ("empty");
    ASSERT_TRUE (empty.create().wasOk());
    EXPECT_EQ (RegularFile::read (empty, 0, bytes), Status::ok);
    EXPECT_TRUE (bytes.isEmpty());

    // A stream stays at the length the file had when it was opened, however the file grows.
    Status status = Status::readError;
    // The cap of 100 leaves room for the 16 bytes the file grows to, so stopping at 10 can only
    // come from the length at opening.
    const auto stream = RegularFile::open (file, 100, status);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (status, Status::ok);
    ASSERT_TRUE (file.appendText ("abcdef"));
    EXPECT_EQ (stream->getTotalLength(), 10);
    char buffer[32] {};
    EXPECT_EQ (stream->read (buffer, sizeof (buffer)), 10);
    EXPECT_TRUE (stream->isExhausted());
    // Seeking back works after the end was reached: from 4, three bytes give "456" and leave the
    // position at 7.
    EXPECT_TRUE (stream->setPosition (4));
    EXPECT_EQ (stream->read (buffer, 3), 3);
    EXPECT_EQ (juce::String (buffer, 3), "456");
    EXPECT_EQ (stream->getPosition(), 7);
    // One past the length of 10 is refused, although the file itself now reaches that far.
    EXPECT_FALSE (stream->setPosition (11));
    EXPECT_FALSE (stream->setPosition (-1));
}

TEST (RegularFile, AFileThatMayNotBeReadSaysSo)
{
    // Permission bits don't stop root, so the read below would succeed.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";

    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("secret");
    ASSERT_TRUE (file.replaceWithText ("x"));
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);
    juce::MemoryBlock bytes;
    EXPECT_EQ (RegularFile::read (file, 10, bytes), Status::permissionDenied);
}
