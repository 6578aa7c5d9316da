#include "platform/AppFolders.h"
#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"
#include "support/TestFiles.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>
#include <sys/un.h>
#include <string>
#include <utility>
#include <vector>

TEST (AppFolders, FollowTheHomeFolder)
{
    TestFiles::ScratchFolder scratch;
    const auto oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const auto oldRuntime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    ::setenv ("HOME", scratch.get().getFullPathName().toRawUTF8(), 1);

    EXPECT_EQ (AppFolders::getApplicationFolder(), scratch.getChildFile (".config/Morvane"));
    EXPECT_EQ (AppFolders::getCrashDumpFolder(), scratch.getChildFile (".config/QuorbixCommon/CrashDumps"));

    // The runtime folder holds the socket under a name of these settings; a missing one, or one
    // too long for a socket's name, is not used.
    const auto tooLong = scratch.getChildFile (juce::String::repeatedString ("r", 100));
    ASSERT_TRUE (tooLong.createDirectory());

    for (const auto& unused : { scratch.getChildFile ("missing"), tooLong })
    {
        ::setenv ("XDG_RUNTIME_DIR", unused.getFullPathName().toRawUTF8(), 1);
        EXPECT_EQ (AppFolders::getRuntimeFolder(), AppFolders::getApplicationFolder());
        EXPECT_EQ (AppFolders::getSocketFile(), AppFolders::getApplicationFolder().getChildFile ("Morvane.socket"));
    }

    const auto runtime = scratch.getChildFile ("run");
    ASSERT_TRUE (runtime.createDirectory());
    ::setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (AppFolders::getRuntimeFolder(), runtime);
    const auto socket = AppFolders::getSocketFile();
    EXPECT_EQ (socket.getParentDirectory(), runtime);
    EXPECT_TRUE (std::regex_match (socket.getFileName().toStdString(), std::regex ("Morvane-[0-9a-f]{16}\\.socket"))) << socket.getFileName();
    EXPECT_LE (socket.getFullPathName().getNumBytesAsUTF8(), sizeof (sockaddr_un::sun_path) - 1);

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

    // Each process has a folder of its own in the cache folder, made on demand and kept.
    const auto cache = AppFolders::getPictureCacheFile();
    EXPECT_EQ (cache.getFileName(), "origBeforeEdit.tmp");
    EXPECT_EQ (cache.getParentDirectory().getParentDirectory(), cacheHome.getChildFile ("Morvane"));
    EXPECT_TRUE (cache.getParentDirectory().getFileName().startsWith ("run-"));
    EXPECT_TRUE (cache.getParentDirectory().isDirectory());
    EXPECT_EQ (AppFolders::getPictureCacheFile(), cache);

    // What killed runs left goes: folders nobody holds, and the one shared file of earlier
    // versions (here and in the settings folder). The live folder and the settings stay.
    const auto abandoned = cacheHome.getChildFile ("Morvane/run-k1lled/origBeforeEdit.tmp");
    const auto older = cacheHome.getChildFile ("Morvane/origBeforeEdit.tmp");
    const auto oldest = AppFolders::getApplicationFolder().getChildFile ("origBeforeEdit.tmp");
    const auto settings = AppFolders::getApplicationFolder().getChildFile ("Morvane.plist");

    for (const auto& file : { cache, abandoned, older, oldest, settings })
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("x"));
    }

    AppFolders::removeStalePictureCache();
    EXPECT_FALSE (abandoned.getParentDirectory().exists());
    EXPECT_FALSE (older.exists());
    EXPECT_FALSE (oldest.exists());
    EXPECT_TRUE (settings.existsAsFile());
    EXPECT_TRUE (cache.existsAsFile());
    AppFolders::removeStalePictureCache();   // nothing left: no error

    // A process that keeps none answers an empty file and gives its folder up.
    AppFolders::setKeepsPictureCache (false);
    EXPECT_EQ (AppFolders::getPictureCacheFile(), juce::File());
    EXPECT_FALSE (cache.getParentDirectory().exists());
    AppFolders::setKeepsPictureCache (true);

    // Released, or under another cache folder: a new folder.
    const auto again = AppFolders::getPictureCacheFile();
    EXPECT_NE (again, juce::File());
    AppFolders::releasePictureCache();
    EXPECT_FALSE (again.getParentDirectory().exists());

    ::unsetenv ("XDG_CACHE_HOME");
    EXPECT_EQ (AppFolders::getPictureCacheFile().getParentDirectory().getParentDirectory(), scratch.getChildFile (".cache/Morvane"));
    AppFolders::releasePictureCache();
    ::setenv ("HOME", oldHome.toRawUTF8(), 1);
}

TEST (AppFolders, UserFoldersAreReadUnderTheirOwnBytes)
{
    // A home folder whose name overran the framework's text ("\xe0."), and a user-dirs.dirs
    // naming folders in Latin-1: each folder is the one the bytes name.
    TestFiles::ScratchFolder scratch;
    const auto homeBytes = NativePath::toBytes (scratch.get()) + "/h\xe0.";
    const auto named = [&] (const std::string& relative) { return NativePath::toText ((homeBytes + relative).c_str()); };

    for (const auto* folder : { "/.config", "/Bilder \xe0", "/conf" })
        ASSERT_TRUE (NativePath::createFolder (juce::File (named (folder))));

    const std::string dirs = "# written by xdg-user-dirs-update\n"
                             "XDG_PICTURES_DIR=\"$HOME/Bilder \xe0\"\n"
                             "XDG_DOCUMENTS_DIR=\"/no/such/folder\"\n"
                             "  XDG_CONFIG_HOME=\"$HOME/conf\"\n";
    ASSERT_TRUE (AtomicFileWriter::write (juce::File (named ("/.config/user-dirs.dirs")),
                                          [&] (juce::OutputStream& out) { return out.write (dirs.data(), dirs.size()); }).wasOk());

    const auto savedHome = std::string (std::getenv ("HOME"));
    ::setenv ("HOME", homeBytes.c_str(), 1);
    ::unsetenv ("XDG_CACHE_HOME");

    struct Case { const char* what; juce::File found; std::string bytes; };
    const Case cases[] = {
        { "pictures",     AppFolders::getPicturesFolder(),    homeBytes + "/Bilder \xe0" },
        { "documents",    AppFolders::getDocumentsFolder(),   homeBytes + "/Documents" },    // the line names no folder
        { "user data",    AppFolders::getUserDataFolder(),    homeBytes + "/.config" },      // user-dirs.dirs holds no base folder
        { "application",  AppFolders::getApplicationFolder(), homeBytes + "/.config/Morvane" },
        { "crash dumps",  AppFolders::getCrashDumpFolder(),   homeBytes + "/.config/QuorbixCommon/CrashDumps" },
        { "data",         AppFolders::getDataHomeFolder(),    homeBytes + "/.local/share" },
        { "cache",        AppFolders::getCacheFolder(),       homeBytes + "/.cache/Morvane" },
        { "desktop",      AppFolders::getUserFolder ("XDG_DESKTOP_DIR", "Desktop"), homeBytes + "/Desktop" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (NativePath::toBytes (c.found), c.bytes) << c.what;

    // The base folders come from the environment, in Latin-1 too; user-dirs.dirs is read from
    // the configuration folder they give, and a relative value is ignored.
    ::setenv ("XDG_CONFIG_HOME", (homeBytes + "/conf").c_str(), 1);
    ::setenv ("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ (NativePath::toBytes (AppFolders::getUserDataFolder()), homeBytes + "/conf");
    EXPECT_EQ (NativePath::toBytes (AppFolders::getApplicationFolder()), homeBytes + "/conf/Morvane");
    EXPECT_EQ (NativePath::toBytes (AppFolders::getPicturesFolder()), homeBytes + "/Pictures");
    EXPECT_EQ (NativePath::toBytes (AppFolders::getDataHomeFolder()), homeBytes + "/.local/share");
    ::setenv ("XDG_DATA_HOME", "/srv/d\xe0ta", 1);
    EXPECT_EQ (NativePath::toBytes (AppFolders::getDataHomeFolder()), "/srv/d\xe0ta");
    ::unsetenv ("XDG_CONFIG_HOME");
    ::unsetenv ("XDG_DATA_HOME");

    // An absolute cache home in Latin-1 counts; "~" is no home folder there.
    ::setenv ("XDG_CACHE_HOME", "/var/cache/caf\xe9", 1);
    EXPECT_EQ (NativePath::toBytes (AppFolders::getCacheFolder()), "/var/cache/caf\xe9/Morvane");
    ::setenv ("XDG_CACHE_HOME", "~/.cache", 1);
    EXPECT_EQ (NativePath::toBytes (AppFolders::getCacheFolder()), homeBytes + "/.cache/Morvane");

    ::unsetenv ("XDG_CACHE_HOME");
    ::setenv ("HOME", savedHome.c_str(), 1);
}

TEST (AppFolders, ProgramsStartedSeeTheFoldersAsThisProcessReadsThem)
{
    // A relative or missing $XDG_RUNTIME_DIR, ignored here, once reached the framework's own
    // gsettings, which made "dconf/user" in it: where a later launch then looked for the socket.
    TestFiles::ScratchFolder scratch;
    const auto folder = scratch.get().getFullPathName().toStdString();
    const char* const names[] = { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" };
    std::vector<std::pair<bool, std::string>> saved;

    for (const auto* name : names)
        saved.emplace_back (std::getenv (name) != nullptr, std::getenv (name) != nullptr ? std::getenv (name) : "");

    // A folder that exists, whose path leaves no room for the socket's name.
    const auto tooLong = folder + "/" + std::string (100, 'r');
    ASSERT_TRUE (juce::File (tooLong).createDirectory());

    struct Case
    {
        const char* what;
        std::string values[4];   // in the order of names; "-" leaves the variable unset
        bool kept[4];
    };

    const Case cases[] = {
        { "relative", { "rel/config", "rel/data", "rel/cache", "rel/dir" }, { false, false, false, false } },
        { "empty",    { "", "", "", "" },                                   { false, false, false, false } },
        { "missing",  { folder + "/c", folder + "/d", folder + "/no-cache", folder + "/no-run" }, { true, true, true, false } },
        { "too long for the socket", { "-", "-", "-", tooLong },               { false, false, false, false } },
        { "folders",  { folder, folder, folder, folder },                   { true, true, true, true } },
        { "unset",    { "-", "-", "-", "-" },                               { false, false, false, false } },
    };

    for (const auto& c : cases)
    {
        for (size_t i = 0; i < std::size (names); ++i)
            c.values[i] == "-" ? ::unsetenv (names[i]) : ::setenv (names[i], c.values[i].c_str(), 1);

        const juce::Array<juce::File> before { AppFolders::getUserDataFolder(), AppFolders::getDataHomeFolder(),
                                               AppFolders::getCacheFolder(), AppFolders::getRuntimeFolder() };
        AppFolders::unsetIgnoredVariables();
        EXPECT_EQ ((juce::Array<juce::File> { AppFolders::getUserDataFolder(), AppFolders::getDataHomeFolder(),
                                              AppFolders::getCacheFolder(), AppFolders::getRuntimeFolder() }), before)
            << c.what << ": the process itself reads the same folders";

        // A program started the framework's way (as it starts gsettings) gets the environment.
        juce::ChildProcess env;
        ASSERT_TRUE (env.start (juce::StringArray { "/usr/bin/env" }));
        const auto seen = juce::StringArray::fromLines (env.readAllProcessOutput());
        EXPECT_TRUE (env.waitForProcessToFinish (60000));   // collected: no zombie is left for the next test

        for (size_t i = 0; i < std::size (names); ++i)
            EXPECT_EQ (seen.contains (juce::String (names[i]) + "=" + juce::String (c.values[i])), c.kept[i]) << c.what << " " << names[i];
    }

    for (size_t i = 0; i < std::size (names); ++i)
        saved[i].first ? ::setenv (names[i], saved[i].second.c_str(), 1) : ::unsetenv (names[i]);
}
