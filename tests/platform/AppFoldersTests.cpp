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
