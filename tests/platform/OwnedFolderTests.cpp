#include "platform/NativePath.h"
#include "platform/OwnedFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST (OwnedFolder, EachClaimIsAFolderOfItsOwnThatOnlyItsOwnersEndFrees)
{
    TestFiles::ScratchFolder scratch;
    const auto shared = scratch.getChildFile ("cache");   // made by the first claim

    OwnedFolder first, second;
    ASSERT_TRUE (first.claim (shared, "run"));
    ASSERT_TRUE (second.claim (shared, "run"));
    EXPECT_NE (first.getFolder(), second.getFolder());
    EXPECT_EQ (first.getFolder().getParentDirectory(), shared);
    EXPECT_TRUE (first.getFolder().getFileName().startsWith ("run-"));
    EXPECT_EQ (first.getFolder().getFileName().length(), 10);
    ASSERT_TRUE (first.getFolder().getChildFile ("picture.tmp").replaceWithText ("pixels"));

    // What a killed owner leaves (a folder nobody locks) goes with its files; held folders, other
    // names, plain files and links stay, and a link is never followed.
    const auto killed = shared.getChildFile ("run-k1lled");
    ASSERT_TRUE (killed.getChildFile (".hidden").create());
    ASSERT_TRUE (killed.getChildFile ("picture.tmp").replaceWithText ("old"));
    const auto elsewhere = scratch.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.getChildFile ("keep.txt").create());
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), shared.getChildFile ("run-linked").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (shared.getChildFile ("run-afile").replaceWithText ("plain"));
    ASSERT_TRUE (shared.getChildFile ("run-longername").createDirectory());

    EXPECT_EQ (OwnedFolder::removeAbandoned (shared, "run"), 1);
    EXPECT_FALSE (killed.exists());
    EXPECT_EQ (first.getFolder().getChildFile ("picture.tmp").loadFileAsString(), "pixels");
    EXPECT_TRUE (second.getFolder().isDirectory());
    EXPECT_TRUE (elsewhere.getChildFile ("keep.txt").existsAsFile());
    EXPECT_TRUE (shared.getChildFile ("run-linked").isSymbolicLink());
    EXPECT_TRUE (shared.getChildFile ("run-afile").existsAsFile());
    EXPECT_TRUE (shared.getChildFile ("run-longername").isDirectory());

    // Releasing removes the folder with what it holds; a claim again makes a new one.
    const auto firstFolder = first.getFolder();
    first.release();
    EXPECT_FALSE (first.isClaimed());
    EXPECT_FALSE (firstFolder.exists());

    const auto secondFolder = second.getFolder();
    ASSERT_TRUE (second.claim (shared, "run"));
    EXPECT_FALSE (secondFolder.exists());
    EXPECT_TRUE (second.getFolder().isDirectory());

    // A parent that cannot be made: nothing claimed.
    OwnedFolder impossible;
    EXPECT_FALSE (impossible.claim (shared.getChildFile ("run-afile").getChildFile ("below"), "run"));
    EXPECT_FALSE (impossible.isClaimed());
}

TEST (OwnedFolder, NamesThatAreNotUtf8NeitherStopNorEscapeTheSweep)
{
    // Such names in the cache folder once overran the listing at every window start.
    TestFiles::ScratchFolder scratch;
    const auto shared = scratch.getChildFile ("cache");
    ASSERT_TRUE (shared.createDirectory());
    const auto raw = NativePath::toBytes (shared);

    for (const char* name : { "/\xe0x", "/run-\xe0\xc0\xf0", "/run-\xe0\xe0\xe0\xe0\xe0\xe0", "/run-k1lled" })
        ASSERT_EQ (::mkdir ((raw + name).c_str(), 0755), 0) << name;

    // The killed run's folder goes with whatever it holds; the others are no claims of ours.
    ASSERT_EQ (::mkdir ((raw + "/run-k1lled/sub\x80").c_str(), 0755), 0);
    ASSERT_EQ (::close (::open ((raw + "/run-k1lled/sub\x80/pic\xff.tmp").c_str(), O_WRONLY | O_CREAT, 0644)), 0);

    EXPECT_EQ (OwnedFolder::removeAbandoned (shared, "run"), 1);
    EXPECT_NE (::access ((raw + "/run-k1lled").c_str(), F_OK), 0);
    EXPECT_EQ (::access ((raw + "/\xe0x").c_str(), F_OK), 0);
    EXPECT_EQ (::access ((raw + "/run-\xe0\xe0\xe0\xe0\xe0\xe0").c_str(), F_OK), 0);

    // A held folder that came to hold such a name is still removed whole at release.
    OwnedFolder held;
    ASSERT_TRUE (held.claim (shared, "run"));
    const auto folder = NativePath::toBytes (held.getFolder());
    ASSERT_EQ (::close (::open ((folder + "/\xc0\x80").c_str(), O_WRONLY | O_CREAT, 0644)), 0);
    held.release();
    EXPECT_NE (::access (folder.c_str(), F_OK), 0);
}
