#include "platform/AppFolders.h"
#include "support/TestFiles.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST (AppFolders, FollowTheHomeFolder)
{
    TestFiles::ScratchFolder scratch;
    const auto oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const auto oldRuntime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    ::setenv ("HOME", scratch.get().getFullPathName().toRawUTF8(), 1);

    EXPECT_EQ (AppFolders::getApplicationFolder(), scratch.getChildFile (".config/Morvane"));
    EXPECT_EQ (AppFolders::getCrashDumpFolder(), scratch.getChildFile (".config/QuorbixCommon/CrashDumps"));

    ::setenv ("XDG_RUNTIME_DIR", scratch.getChildFile ("missing").getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (AppFolders::getRuntimeFolder(), AppFolders::getApplicationFolder());
    ::setenv ("XDG_RUNTIME_DIR", scratch.get().getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (AppFolders::getRuntimeFolder(), scratch.get());

    ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    oldRuntime.isEmpty() ? ::unsetenv ("XDG_RUNTIME_DIR") : ::setenv ("XDG_RUNTIME_DIR", oldRuntime.toRawUTF8(), 1);
}

TEST (AppFolders, ThePictureCacheLivesInTheCacheFolderAndAStaleOneIsRemoved)
{
    TestFiles::ScratchFolder scratch;
    const auto oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", scratch.get().getFullPathName().toRawUTF8(), 1);

    // $XDG_CACHE_HOME counts only as an absolute path.
    for (const auto* cacheHome : { "", "relative/cache" })
    {
        *cacheHome == 0 ? ::unsetenv ("XDG_CACHE_HOME") : ::setenv ("XDG_CACHE_HOME", cacheHome, 1);
        EXPECT_EQ (AppFolders::getCacheFolder(), scratch.getChildFile (".cache/Morvane")) << cacheHome;
    }

    const auto cacheHome = scratch.getChildFile ("xdg-cache");
    ::setenv ("XDG_CACHE_HOME", cacheHome.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (AppFolders::getPictureCacheFile(), cacheHome.getChildFile ("Morvane/origBeforeEdit.tmp"));

    // A killed run's file, here and where earlier versions kept it, goes; the rest stays.
    const auto stale = AppFolders::getPictureCacheFile();
    const auto older = AppFolders::getApplicationFolder().getChildFile ("origBeforeEdit.tmp");
    const auto settings = AppFolders::getApplicationFolder().getChildFile ("Morvane.plist");

    for (const auto& file : { stale, older, settings })
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("x"));
    }

    AppFolders::removeStalePictureCache();
    EXPECT_FALSE (stale.exists());
    EXPECT_FALSE (older.exists());
    EXPECT_TRUE (settings.existsAsFile());
    AppFolders::removeStalePictureCache();   // nothing left: no error

    ::unsetenv ("XDG_CACHE_HOME");
    ::setenv ("HOME", oldHome.toRawUTF8(), 1);
}
