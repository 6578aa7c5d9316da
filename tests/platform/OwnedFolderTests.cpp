#include "platform/OwnedFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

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
