/*
 * Drives the atomic writer through its two routes: write(), where a callback fills a stream, and
 * the steps open(), getStream() and commit(), which let a test change the folder in between. Bytes
 * go to a temporary first, so the checks look at two things: what the target's name holds
 * afterwards, and whether the folder's list of names shows a temporary left behind. Targets range
 * from plain files to links, folders, device nodes and names that are not UTF-8. Some tests change
 * state the whole process shares (the umask, the current folder, a test hook, the protected file)
 * and put it back themselves, because later tests run in the same process.
 */
#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "support/RawNames.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
    // Leaves out the terminating null. The stream's own answer is returned, so a callback that
    // returns this value reports a failed write to the writer.
    bool writeText (juce::OutputStream& out, const char* text)
    {
        return out.write (text, std::strlen (text));
    }

    // Follows links, so for a link the bits are those of the file it leads to. The mask keeps the
    // set-id and sticky bits along with the nine permission bits; -1, which no mode can equal,
    // means that stat failed.
    int permissionBits (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    }

    // Counts in two passes, since the writer's temporaries begin with a dot: first the names that
    // are not hidden, then those matching ".*". A leftover temporary therefore raises the count,
    // and no name is counted twice. Subfolders count as one entry and are not entered.
    int numChildren (const juce::File& folder)
    {
        return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*")
             + folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*");
    }
}

TEST (AtomicFileWriter, WritesNewFilesAndReplacesOldOnesKeepingTheirPermissions)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("picture.png");

    auto result = AtomicFileWriter::write (file, [] (juce::OutputStream& out) { return writeText (out, "first"); });
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (file.loadFileAsString(), "first");

    // The umask can only be read by setting it, so it is set to a passing value and put back at
    // once. With a mask of 022 the new file must have 0666 & ~022 = 0644, as if it had been
    // created without a temporary.
    const mode_t mask = ::umask (022);
    ::umask (mask);
    EXPECT_EQ (permissionBits (file), 0666 & ~(int) mask);

    // A mode that differs from the 0644 a new file gets under the common mask of 022, so the check
    // after the second write can tell kept permissions from fresh ones.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0640), 0);

    // Larger than the stream's buffer, so both the buffered and the direct paths run.
    const juce::String big = juce::String::repeatedString ("0123456789", 20000);
    // The single "x" goes first, so the 200,000 bytes that follow also show that the order
    // survives the change from small to large writes. The null line ending leaves the text
    // unchanged, which the comparison below needs.
    result = AtomicFileWriter::write (file, [&] (juce::OutputStream& out) { return writeText (out, "x") && out.writeText (big, false, false, nullptr); });
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (file.loadFileAsString(), "x" + big);
    EXPECT_EQ (permissionBits (file), 0640);
    EXPECT_EQ (numChildren (scratch.get()), 1);     // no temporary left behind
}

TEST (AtomicFileWriter, RefusesFoldersAndMissingFoldersWithTheReason)
{
    TestFiles::ScratchFolder scratch;
    const auto folder = scratch.getChildFile ("out.png");
    ASSERT_TRUE (folder.createDirectory());
    const auto plainFile = scratch.getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("keep"));

    // The reason is compared with the end of the message only; the start, "Cannot write <path>: ",
    // is checked apart from it and must name the target as the caller gave it.
    struct Case { juce::File target; const char* reason; };
    const Case cases[] = {
        { folder, "it is a folder" },                                       // an empty folder is never replaced
        { scratch.getChildFile ("missing/x.png"), "No such file or directory" },
        { plainFile.getChildFile ("x.png"), "Not a directory" },
    };

    for (const auto& c : cases)
    {
        const auto result = AtomicFileWriter::write (c.target, [] (juce::OutputStream& out) { return writeText (out, "data"); });
        EXPECT_TRUE (result.failed()) << c.target.getFullPathName();
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Cannot write " + c.target.getFullPathName() + ": ")) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().endsWith (c.reason)) << result.getErrorMessage();
    }

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (plainFile.loadFileAsString(), "keep");
    // The folder and the plain file made above, and nothing else: a refused write must not leave a
    // temporary either.
    EXPECT_EQ (numChildren (scratch.get()), 2);
}

TEST (AtomicFileWriter, AFailedOrAbandonedWriteLeavesTheOldFileAndNoTemporary)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("settings.xml");
    ASSERT_TRUE (file.replaceWithText ("old"));

    // The callback has already written bytes when it returns false, so its answer alone must stop
    // the replacement. The stream has no error of its own to report here, and the text passed as
    // the last argument becomes the reason.
    const auto result = AtomicFileWriter::write (file, [] (juce::OutputStream& out) { writeText (out, "half"); return false; },
                                                 "the picture could not be encoded");
    EXPECT_EQ (result.getErrorMessage(), "Cannot write " + file.getFullPathName() + ": the picture could not be encoded");
    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_EQ (numChildren (scratch.get()), 1);

    {
        // The inner scope ends without a commit(), so the writer's destructor has to remove the
        // temporary. The checks after the scope depend on that.
        AtomicFileWriter writer (file);
        ASSERT_TRUE (writer.open().wasOk());
        const auto temporary = writer.getTemporaryFile();
        // The temporary shares the target's folder because a rename is atomic only within one file
        // system.
        EXPECT_EQ (temporary.getParentDirectory(), scratch.get());
        EXPECT_TRUE (temporary.getFileName().startsWith (".morvane-")) << temporary.getFileName();
        EXPECT_TRUE (temporary.getFileName().endsWith (".tmp"));
        // Nine characters of prefix, eight that vary and four of suffix make 21. The clean-up of
        // abandoned temporaries goes by this shape, so a change of the name's form has to reach
        // both.
        EXPECT_EQ (temporary.getFileName().length(), juce::String (".morvane-XXXXXXXX.tmp").length());
        EXPECT_TRUE (temporary.existsAsFile());
        EXPECT_TRUE (writeText (*writer.getStream(), "never committed"));
    }

    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_EQ (numChildren (scratch.get()), 1);
}

TEST (AtomicFileWriter, ReportsTheSystemsReasonForAReadOnlyFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";

    TestFiles::ScratchFolder scratch;
    const auto folder = scratch.getChildFile ("locked");
    ASSERT_TRUE (folder.createDirectory());
    // Without its write bit the folder can still be entered, but no name can be made in it. The
    // mode is put back before the result is checked, so a failed check cannot leave the folder
    // locked.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

    const auto result = AtomicFileWriter::write (folder.getChildFile ("a.jpg"), [] (juce::OutputStream& out) { return writeText (out, "x"); });
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    EXPECT_TRUE (result.getErrorMessage().endsWith ("Permission denied")) << result.getErrorMessage();
}

TEST (AtomicFileWriter, NamesUpToTheSystemsLimitAreWritten)
{
    TestFiles::ScratchFolder scratch;

    // The temporary's name is short whatever the target's: a name of 255 bytes is written.
    for (const int length : { 236, 250, 255 })
    {
        // The four characters of ".png" are part of the length: for 255 the name is 251 times "n"
        // plus the ending. The letters are ASCII, so characters and bytes agree, and the system's
        // limit counts bytes.
        const auto file = scratch.getChildFile (juce::String::repeatedString ("n", length - 4) + ".png");
        const auto result = AtomicFileWriter::write (file, [] (juce::OutputStream& out) { return writeText (out, "x"); });
        EXPECT_TRUE (result.wasOk()) << length << ": " << result.getErrorMessage();
        EXPECT_EQ (file.loadFileAsString(), "x");
    }
}

TEST (AtomicFileWriter, WritersRunningTogetherClaimNewNamesEachAndReplaceNothing)
{
    TestFiles::ScratchFolder scratch;
    const auto target = scratch.getChildFile ("same.png");
    ASSERT_TRUE (target.replaceWithText ("mine"));
    // Gives the candidate name for each attempt: 0 is "same.png", 1 is "same (1).png" and so on.
    // The first is taken before any thread starts, so each writer has to move on to a numbered
    // name.
    const auto nameFor = [&] (int n) { return n == 0 ? target : scratch.getChildFile ("same (" + juce::String (n) + ").png"); };

    constexpr int writers = 12;
    // Both vectors get their full size before the threads start. Each thread then touches only the
    // elements at its own index, so no lock is needed and nothing is moved while a thread holds a
    // reference.
    std::vector<juce::File> written (writers);
    std::vector<juce::Result> results (writers, juce::Result::ok());
    std::vector<std::thread> threads;

    // The index is captured by value because the loop changes it while the threads run. The rest
    // is captured by reference and must outlive the threads, which the joins below ensure.
    for (int i = 0; i < writers; ++i)
        threads.emplace_back ([&, i]
        {
            const auto text = juce::String (i);
            results[(size_t) i] = AtomicFileWriter::writeNewFile (nameFor, 100, [&] (juce::OutputStream& out)
            {
                return writeText (out, text.toRawUTF8());
            }, "failed", written[(size_t) i]);
        });

    for (auto& t : threads)
        t.join();

    juce::StringArray names;
    for (int i = 0; i < writers; ++i)
    {
        EXPECT_TRUE (results[(size_t) i].wasOk()) << results[(size_t) i].getErrorMessage();
        EXPECT_EQ (written[(size_t) i].loadFileAsString(), juce::String (i)) << "each file holds its own writer's bytes";
        // Equal names collapse here, so a list of 12 proves that no two writers were given the
        // same file.
        names.addIfNotAlreadyThere (written[(size_t) i].getFileName());
    }

    EXPECT_EQ (names.size(), writers);
    EXPECT_FALSE (names.contains ("same.png"));
    EXPECT_EQ (target.loadFileAsString(), "mine");
    // Twelve new files and the untouched target make 13 names.
    EXPECT_EQ (numChildren (scratch.get()), writers + 1) << "no temporary left";

    // Running out of names fails and leaves nothing.
    juce::File none;
    // The writers above hold the low numbers, so three attempts find no free name. The count of
    // files and the empty result show that the failed call neither made a file nor named one.
    const auto exhausted = AtomicFileWriter::writeNewFile (nameFor, 3, [] (juce::OutputStream& out) { return writeText (out, "x"); },
                                                           "failed", none);
    EXPECT_TRUE (exhausted.failed());
    EXPECT_EQ (none, juce::File());
    EXPECT_EQ (numChildren (scratch.get()), writers + 1);
}

TEST (AtomicFileWriter, TheNextWriteRemovesOnlyTheTemporariesOfWritersThatAreGone)
{
    TestFiles::ScratchFolder scratch;

    // What a killed save leaves: a writer whose process ended with its temporary still there.
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // _exit() ends the child without running destructors, so the temporary stays as it would
        // after a kill; a plain return would remove it and carry on with the remaining tests in a
        // second process. The exit status tells the parent whether the temporary was opened at
        // all.
        AtomicFileWriter killed (scratch.getChildFile ("killed.png"));
        ::_exit (killed.open().wasOk() ? 0 : 1);
    }

    int status = 0;
    // The child must have ended before the folder is looked at, because the temporary counts as
    // abandoned only once its process is gone. Waiting also collects the child.
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    const auto left = scratch.get().findChildFiles (juce::File::findFiles, false, ".morvane-*.tmp");
    ASSERT_EQ (left.size(), 1);
    const auto abandoned = left[0];

    // Names of the same shape that this program did not make stay, whatever their lock.
    juce::StringArray lookAlikes { ".morvane-abcd1234.tmp", ".morvane-notours.tmp", ".morvane-ABCDEFGH.tmp",
                                   ".morvane-" + abandoned.getFileName().substring (9, 16) + "_.tmp" };
    // The last look-alike is the hardest to tell apart: substring (9, 16) takes seven of the eight
    // varying characters of the real abandoned name, and "_" fills the eighth place, so prefix,
    // length and suffix all still match.
    for (const auto& name : lookAlikes)
        ASSERT_TRUE (scratch.getChildFile (name).replaceWithText ("someone else's"));

    // A writer that is still at work keeps its temporary.
    AtomicFileWriter working (scratch.getChildFile ("slow.png"));
    // Opened before the quick write and kept open across it, so the clean-up meets a temporary
    // whose writer is alive in this very process. A test of "not my process" would not be enough
    // to spare it.
    ASSERT_TRUE (working.open().wasOk());
    const auto workingTemporary = working.getTemporaryFile();

    // The clean-up happens as part of this ordinary write to the same folder; nothing has called
    // it directly so far.
    const auto result = AtomicFileWriter::write (scratch.getChildFile ("quick.png"), [] (juce::OutputStream& out) { return writeText (out, "x"); });
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    EXPECT_FALSE (abandoned.exists());
    for (const auto& name : lookAlikes)
        EXPECT_TRUE (scratch.getChildFile (name).existsAsFile()) << name;
    EXPECT_TRUE (workingTemporary.existsAsFile());

    ASSERT_TRUE (writeText (*working.getStream(), "slow"));
    ASSERT_TRUE (working.commit().wasOk());
    EXPECT_EQ (scratch.getChildFile ("slow.png").loadFileAsString(), "slow");
    // The return value is the number removed. It is 0 because the write above already took the
    // only abandoned one, and the look-alikes do not count.
    EXPECT_EQ (AtomicFileWriter::removeAbandonedTemporaries (scratch.get()), 0);
    // "slow.png" and "quick.png" plus the four look-alikes: six names.
    EXPECT_EQ (numChildren (scratch.get()), 2 + lookAlikes.size());
}

TEST (AtomicFileWriter, ALinkIsWrittenThroughToWhatItLeadsTo)
{
    // A settings file kept in a dotfiles folder: the link stays, its file gets the bytes.
    TestFiles::ScratchFolder scratch;
    const auto config = scratch.getChildFile ("config");
    const auto dotfiles = scratch.getChildFile ("dotfiles");
    ASSERT_TRUE (config.createDirectory() && dotfiles.createDirectory());
    const auto kept = dotfiles.getChildFile ("Morvane.plist");
    ASSERT_TRUE (kept.replaceWithText ("old"));
    ASSERT_EQ (::chmod (kept.getFullPathName().toRawUTF8(), 0600), 0);

    const auto link = config.getChildFile ("Morvane.plist");
    const auto second = config.getChildFile ("Second.plist");
    // A relative link text is read from the folder that holds the link, so ".." here leads from
    // "config" to the scratch folder.
    ASSERT_EQ (::symlink ("../dotfiles/Morvane.plist", link.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("Morvane.plist", second.getFullPathName().toRawUTF8()), 0);   // a chain of two

    for (const auto& target : { link, second })
    {
        // The text is the link's own name, so each round writes different bytes and the second
        // cannot pass on what the first left. The file ends up holding "Second.plist", which the
        // last check of this test relies on.
        const auto text = target.getFileName();
        const auto result = AtomicFileWriter::write (target, [&] (juce::OutputStream& out) { return writeText (out, text.toRawUTF8()); });
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_TRUE (second.isSymbolicLink());
        EXPECT_EQ (kept.loadFileAsString(), text);
        EXPECT_EQ (permissionBits (kept), 0600);
    }

    EXPECT_EQ (numChildren (config), 2) << "no temporary, no plain file in place of a link";
    EXPECT_EQ (numChildren (dotfiles), 1);

    // A link leading nowhere gets the file it names; a loop is refused and changes nothing.
    const auto dangling = config.getChildFile ("New.plist");
    // The system allows a link to a name that does not exist yet. The write has to create that
    // file in "dotfiles" and leave the link in place.
    ASSERT_EQ (::symlink ("../dotfiles/New.plist", dangling.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (AtomicFileWriter::write (dangling, [] (juce::OutputStream& out) { return writeText (out, "new"); }).wasOk());
    EXPECT_TRUE (dangling.isSymbolicLink());
    EXPECT_EQ (dotfiles.getChildFile ("New.plist").loadFileAsString(), "new");

    const auto loop = config.getChildFile ("Loop.plist");
    // The link names itself, so following it never ends. The system reports this as its own error,
    // whose text must reach the message.
    ASSERT_EQ (::symlink ("Loop.plist", loop.getFullPathName().toRawUTF8()), 0);
    const auto refused = AtomicFileWriter::write (loop, [] (juce::OutputStream& out) { return writeText (out, "x"); });
    EXPECT_TRUE (refused.getErrorMessage().endsWith ("Too many levels of symbolic links")) << refused.getErrorMessage();
    EXPECT_TRUE (loop.isSymbolicLink());

    // Writing a new file never goes through a link: the link is a name taken.
    juce::File written;
    // Attempt 0 is an existing link to a regular file, which write() would follow. Here it must
    // count as taken, so the bytes go to "Morvane (1).plist" and the linked file keeps its text.
    const auto nameFor = [&] (int n) { return n == 0 ? link : config.getChildFile ("Morvane (" + juce::String (n) + ").plist"); };
    ASSERT_TRUE (AtomicFileWriter::writeNewFile (nameFor, 10, [] (juce::OutputStream& out) { return writeText (out, "beside"); },
                                                 "failed", written).wasOk());
    EXPECT_EQ (written, config.getChildFile ("Morvane (1).plist"));
    EXPECT_EQ (kept.loadFileAsString(), second.getFileName());
}

TEST (AtomicFileWriter, ALinksTextIsTakenFromTheFolderTheSystemReached)
{
    // A link's text joined to the path as text once wrote an unrelated file: ".." after a
    // folder link is the parent of the folder the link names, not the link's own folder.
    struct Layout
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> links;   // (link, its text), made in order
        const char* target;    // written
        const char* landed;    // the file the system names, which gets the bytes
        const char* decoy;     // where the text alone leads, which stays as it was
    };

    // In the first layout "top/dir" leads to "deep/x/y", where "out.png" holds "../../target.png".
    // Two steps up from "deep/x/y" give "deep/target.png", the file the system reaches. Joined as
    // text, "top/dir/../../target.png" shrinks to "target.png", the decoy. In the third, "out.png"
    // leads to "link", whose "../d/out.png" counts from "b/c" and gives "b/d/out.png", not
    // "x/d/out.png".
    const Layout layouts[] = {
        { "a folder link on the way",
          { { "top/dir", "../deep/x/y" }, { "deep/x/y/out.png", "../../target.png" } },
          "top/dir/out.png", "deep/target.png", "target.png" },
        { "settings kept in a dotfiles folder",
          { { "home/.config", "dot/config" }, { "home/dot/config/Morvane/Morvane.plist", "../../store/Morvane.plist" } },
          "home/.config/Morvane/Morvane.plist", "home/dot/store/Morvane.plist", "home/store/Morvane.plist" },
        { "a chain of links behind a folder link",
          { { "x/a", "../b/c" }, { "b/c/link", "../d/out.png" }, { "b/c/out.png", "link" } },
          "x/a/out.png", "b/d/out.png", "x/d/out.png" },
    };

    for (const auto& layout : layouts)
    {
        TestFiles::ScratchFolder scratch;
        const auto root = NativePath::toBytes (scratch.get());

        // All folders are made for each layout, before the links: a link needs its own folder to
        // exist, though not what it points to. The decoys' folders exist too, so a wrongly
        // resolved path would find a place to write and show up as a changed decoy, not as an
        // error.
        for (const char* folder : { "top", "deep/x/y", "home/dot/config/Morvane", "home/dot/store", "home/store", "x/d", "b/c", "b/d" })
            ASSERT_TRUE (NativePath::createFolder (NativePath::resolve (folder, scratch.get())));

        for (const auto& [link, text] : layout.links)
            ASSERT_EQ (::symlink (text, (root + "/" + link).c_str()), 0) << link;

        ASSERT_TRUE (RawNames::write (root + "/" + layout.landed, "the file the link names"));
        ASSERT_TRUE (RawNames::write (root + "/" + layout.decoy, "precious, unrelated"));

        const auto target = NativePath::resolve (layout.target, scratch.get());
        const auto result = AtomicFileWriter::write (target, [] (juce::OutputStream& out) { return writeText (out, "painted"); });
        ASSERT_TRUE (result.wasOk()) << layout.what << ": " << result.getErrorMessage();

        // Read back through the same name, as the next start reads its settings.
        juce::MemoryBlock bytes;
        ASSERT_EQ (RegularFile::read (target, 100, bytes), RegularFile::Status::ok) << layout.what;
        EXPECT_EQ (bytes.toString(), "painted") << layout.what;
        EXPECT_EQ (RawNames::read (root + "/" + layout.landed), "painted") << layout.what;
        EXPECT_EQ (RawNames::read (root + "/" + layout.decoy), "precious, unrelated") << layout.what;
        // The last part of the name must still be a link; replacing it with a plain file would
        // also have read back as "painted".
        EXPECT_TRUE (NativePath::isLink (target)) << layout.what;
    }
}

TEST (AtomicFileWriter, ALinkTextClimbingAboveTheRootStaysThereFromALatin1Folder)
{
    // More ".." than the link's folder is deep once left a relative path that the framework
    // took from its own reading of a current folder named in Latin-1 (the render tool aborted),
    // after dropping "sub/.." as text where the system goes up from the folder "sub" names.
    TestFiles::ScratchFolder scratch;
    const auto root = NativePath::toBytes (scratch.get());
    // The byte 0xe9 at the end of the name is not valid UTF-8, so the path is built and used as
    // bytes from here on.
    const auto latin = root + "/caf\xe9";
    ASSERT_TRUE (RawNames::makeFolder (latin));
    ASSERT_TRUE (RawNames::makeFolder (root + "/deep") && RawNames::makeFolder (root + "/deep/x"));
    ASSERT_EQ (::symlink ("deep/x", (root + "/sub").c_str()), 0);
    ASSERT_TRUE (RawNames::write (root + "/landed.png", "precious, unrelated"));

    // Forty steps up are meant to be more than the folder is deep. At the root ".." stays at the
    // root, so any surplus steps change nothing.
    std::string climb;
    for (int i = 0; i < 40; ++i)
        climb += "../";

    // The climb ends in a slash, so the root path is added without its first one. From there "sub"
    // leads to "deep/x" and ".." goes up to "deep", which makes the target "deep/landed.png".
    // Dropping "sub/.." as text would give "landed.png" in the scratch folder, the file that must
    // stay unchanged.
    ASSERT_EQ (::symlink ((climb + root.substr (1) + "/sub/../landed.png").c_str(), (latin + "/out.png").c_str()), 0);
    // This link leads by the same climb to the Latin-1 folder itself, with a slash at the end, so
    // the write must recognise a folder and refuse it.
    ASSERT_EQ (::symlink ((climb + root.substr (1) + "/caf\xe9/").c_str(), (latin + "/folder.png").c_str()), 0);

    const auto before = NativePath::getCurrentFolder();
    // Both targets are resolved as relative names, so the current folder has to be the Latin-1 one
    // for the two writes. It is changed back before the results are checked, since an ASSERT
    // leaves the test at once and later tests would start in the scratch folder.
    ASSERT_EQ (::chdir (latin.c_str()), 0);

    const auto written = AtomicFileWriter::write (NativePath::resolve ("out.png"), [] (juce::OutputStream& out) { return writeText (out, "painted"); });
    const auto refused = AtomicFileWriter::write (NativePath::resolve ("folder.png"), [] (juce::OutputStream& out) { return writeText (out, "x"); });

    ASSERT_EQ (::chdir (NativePath::toBytes (before).c_str()), 0);
    ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();
    EXPECT_EQ (RawNames::read (root + "/deep/landed.png"), "painted");
    EXPECT_EQ (RawNames::read (root + "/landed.png"), "precious, unrelated");
    EXPECT_TRUE (refused.getErrorMessage().endsWith (": it is a folder")) << refused.getErrorMessage();
    // The exact lists show that no temporary is left in either folder and that no stray path was
    // created. The new file is inside "deep".
    EXPECT_EQ (RawNames::namesIn (root), (std::set<std::string> { "caf\xe9", "deep", "landed.png", "sub" }));
    EXPECT_EQ (RawNames::namesIn (latin), (std::set<std::string> { "out.png", "folder.png" }));
}

TEST (AtomicFileWriter, ADeviceOrFifoIsNeverReplacedDirectlyOrThroughALink)
{
    // "ln -s /dev/null Morvane.plist": writing the settings as root once put a regular file where
    // the device node was. A fifo, a socket and (as root) a device made here stand for them.
    TestFiles::ScratchFolder scratch;
    const auto nodes = scratch.getChildFile ("nodes");
    const auto config = scratch.getChildFile ("config");
    ASSERT_TRUE (nodes.createDirectory() && config.createDirectory());

    std::vector<juce::File> made;
    const auto fifo = nodes.getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    made.push_back (fifo);

    const int socketFd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto socketPath = nodes.getChildFile ("socket").getFullPathName();
    // The length does not count the terminating null, so it must be strictly smaller than the
    // array for the copy below to fit.
    ASSERT_LT ((size_t) socketPath.getNumBytesAsUTF8(), sizeof (address.sun_path));
    std::strcpy (address.sun_path, socketPath.toRawUTF8());
    // Binding is what creates the socket's node in the folder. Nothing listens on it; the
    // descriptor stays open until the end of the test.
    ASSERT_EQ (::bind (socketFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    made.push_back (nodes.getChildFile ("socket"));

    const auto device = nodes.getChildFile ("null");

    if (::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0)
        made.push_back (device);
    else
        std::cout << "[ NOTE ] no device node: making one needs root" << std::endl;

    // Looks at the name itself without following a link. A file renamed over the node would bring
    // another inode and type. If the name is gone the values stay zero, so a removed node is
    // noticed as well.
    const auto identity = [] (const juce::File& f)
    {
        struct stat info {};
        ::lstat (f.getFullPathName().toRawUTF8(), &info);
        return std::tuple (info.st_ino, info.st_mode, info.st_rdev);
    };

    for (const auto& node : made)
    {
        const auto before = identity (node);
        const auto link = config.getChildFile ("Morvane.plist");
        // The same link name serves every node in turn, and symlink() fails on a name that exists.
        link.deleteFile();
        ASSERT_EQ (::symlink (node.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        for (const auto& target : { link, node })
        {
            // Refused before anything is made: a temporary made and removed beside /dev/null
            // would land in /dev (for a normal user, a permission error in place of the reason).
            juce::Array<juce::File> madeTemporaries;
            // The hook is shared by all writers and holds a reference to the local array, so it is
            // cleared right after the write. It catches even a temporary that was removed again,
            // which counting the folder's files afterwards would miss.
            AtomicFileWriter::afterOpeningForTests = [&] (const juce::File& temporary) { madeTemporaries.add (temporary); };
            const auto result = AtomicFileWriter::write (target, [] (juce::OutputStream& out) { return writeText (out, "settings"); });
            AtomicFileWriter::afterOpeningForTests = nullptr;

            EXPECT_EQ (result.getErrorMessage(), "Cannot write " + target.getFullPathName() + ": it is not a regular file");
            EXPECT_TRUE (madeTemporaries.isEmpty()) << "a temporary was made beside " << node.getFileName() << " through " << target.getFileName();
            EXPECT_EQ (identity (node), before) << node.getFileName() << " through " << target.getFileName();
            EXPECT_TRUE (link.isSymbolicLink());
            EXPECT_EQ (link.getLinkedTarget(), node);
        }

        // A node that appears at the target while the bytes are written is not replaced either.
        const auto late = config.getChildFile ("late.plist");
        AtomicFileWriter writer (late);
        ASSERT_TRUE (writer.open().wasOk());
        ASSERT_TRUE (writeText (*writer.getStream(), "settings"));
        // The link is made after open() has accepted the free name, so only a second look in
        // commit() can notice it. The rename would otherwise put a regular file at a name that now
        // leads to the node.
        ASSERT_EQ (::symlink (node.getFullPathName().toRawUTF8(), late.getFullPathName().toRawUTF8()), 0);
        EXPECT_TRUE (writer.commit().getErrorMessage().endsWith (": it is not a regular file"));
        EXPECT_EQ (identity (node), before);
        late.deleteFile();
    }

    EXPECT_EQ (numChildren (nodes), (int) made.size()) << "a temporary was made beside the nodes";
    EXPECT_EQ (numChildren (config), 1) << "a temporary was left beside the link";

    // Writing a new file replaces nothing: a node at the first name is a name taken.
    juce::File written;
    const auto nameFor = [&] (int n) { return n == 0 ? fifo : nodes.getChildFile ("fifo (1)"); };
    ASSERT_TRUE (AtomicFileWriter::writeNewFile (nameFor, 2, [] (juce::OutputStream& out) { return writeText (out, "beside"); },
                                                 "failed", written).wasOk());
    EXPECT_EQ (written, nodes.getChildFile ("fifo (1)"));
    ::close (socketFd);
}

TEST (AtomicFileWriter, NamesThatAreNotUtf8AreWrittenUnderTheirOwnBytes)
{
    TestFiles::ScratchFolder scratch;
    // 0xff occurs nowhere in UTF-8, and 0xe0 would need two more bytes of its sequence where a "."
    // follows. The text form has to carry both so that they can be turned back into the same
    // bytes.
    const auto target = scratch.get().getChildFile (NativePath::toText ("out\xff\xe0.png"));
    const auto raw = NativePath::toBytes (scratch.get()) + "/out\xff\xe0.png";

    for (const char* text : { "first", "second" })   // made, then replaced
    {
        const auto result = AtomicFileWriter::write (target, [&] (juce::OutputStream& out) { return writeText (out, text); });
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        juce::MemoryBlock bytes;
        ASSERT_EQ (RegularFile::read (target, 100, bytes), RegularFile::Status::ok);
        EXPECT_EQ (bytes.toString(), text);
    }

    // Asks the system for the raw name directly. The reads above use the same text form as the
    // write, so they would agree even if both had used a wrong name.
    EXPECT_EQ (::access (raw.c_str(), F_OK), 0);

    juce::File written;
    const auto nameFor = [&] (int n) { return n == 0 ? target : scratch.get().getChildFile (NativePath::toText ("out\xff\xe0 (1).png")); };
    ASSERT_TRUE (AtomicFileWriter::writeNewFile (nameFor, 2, [] (juce::OutputStream& out) { return writeText (out, "third"); },
                                                 "failed", written).wasOk());
    EXPECT_EQ (NativePath::toBytes (written), NativePath::toBytes (scratch.get()) + "/out\xff\xe0 (1).png");
    EXPECT_EQ (::access (NativePath::toBytes (written).c_str(), F_OK), 0);
}

// A program's input was compared with its output only before the write began: a link to the
// input put at the output's name while the bytes were written got the bytes in place of it.
TEST (AtomicFileWriter, AProtectedFileIsRefusedRightBeforeTheRenameWhateverNowLeadsToIt)
{
    TestFiles::ScratchFolder scratch;
    const auto folder = NativePath::toBytes (scratch.get());
    const auto input = scratch.getChildFile ("photo.png");
    ASSERT_TRUE (RawNames::write (folder + "/photo.png", "photo"));
    // The protected file is remembered beyond this call and applies to the writers made below,
    // until the call with empty arguments near the end clears it.
    ASSERT_TRUE (AtomicFileWriter::protect (input, "the input"));

    struct Case { const char* output; bool symbolic; const char* refusal; };
    // A symbolic link is a separate file that leads to the input, while a hard link is a second
    // name for the same file, so the two refusals are worded differently. The input's path follows
    // directly, hence the space at the end.
    const Case cases[] = { { "linked.png", true, "it leads to the input " }, { "hard.png", false, "it is the input " } };

    for (const auto& c : cases)
    {
        const auto output = scratch.getChildFile (c.output);
        AtomicFileWriter writer (output);
        ASSERT_TRUE (writer.open().wasOk());
        ASSERT_TRUE (writeText (*writer.getStream(), "painted"));

        // Put at the output's name once the writer has opened it.
        const auto path = folder + "/" + c.output;
        // The symbolic link's text is read from the link's own folder, so the bare name is enough.
        // link() takes its source from the current folder, so it needs the full path.
        ASSERT_EQ (c.symbolic ? ::symlink ("photo.png", path.c_str()) : ::link ((folder + "/photo.png").c_str(), path.c_str()), 0);

        const auto result = writer.commit();
        EXPECT_EQ (result.getErrorMessage(), "Cannot write " + output.getFullPathName() + ": " + c.refusal + input.getFullPathName());
        EXPECT_EQ (RawNames::read (folder + "/photo.png"), "photo") << c.output;
    }

    // Nothing else is refused, and what was put at the names stays.
    EXPECT_TRUE (AtomicFileWriter::write (scratch.getChildFile ("other.png"), [] (juce::OutputStream& out) { return writeText (out, "x"); }).wasOk());
    // Lifts the protection, which would otherwise stay in force for the tests that run after this
    // one.
    AtomicFileWriter::protect ({}, {});
    EXPECT_EQ (RawNames::namesIn (folder), (std::set<std::string> { "photo.png", "linked.png", "hard.png", "other.png" }));
}
