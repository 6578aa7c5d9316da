#include "platform/FrameworkReadings.h"
#include "platform/NativePath.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace
{
    /** scratch's path joined with bytes (any bytes but 0), as a File. */
    juce::File inScratch (const TestFiles::ScratchFolder& scratch, const std::string& bytes)
    {
        const auto path = NativePath::toBytes (scratch.get()) + "/" + bytes;
        return NativePath::resolve (NativePath::toText (path.c_str()));
    }

    void makeFolder (const juce::File& folder) { ASSERT_TRUE (NativePath::createFolder (folder)) << NativePath::toBytes (folder); }

    void makeFile (const juce::File& file)
    {
        makeFolder (file.getParentDirectory());
        const auto fd = ::creat (NativePath::toBytes (file).c_str(), 0644);
        ASSERT_GE (fd, 0) << NativePath::toBytes (file);
        ::close (fd);
    }

    juce::MemoryBlock bytesOf (const std::string& text) { return juce::MemoryBlock (text.data(), text.size()); }
}

TEST (FrameworkReadings, FontsConfFoldersAreExpandedAsTheFrameworkDoesUnderTheirOwnBytes)
{
    TestFiles::ScratchFolder scratch;
    const auto home = inScratch (scratch, "home \xe0.");
    const auto dataHome = inScratch (scratch, "data");

    const std::string conf = "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                             "  <dir>/usr/share/fonts</dir>\n"
                             "  <dir prefix=\"xdg\">fonts</dir>\n"
                             "  <dir>~/.fonts</dir>\n"
                             "  <dir>~someone/.fonts</dir>\n"
                             "  <dir>  /opt/caf\xe9  </dir>\n"
                             "  <dir></dir>\n"
                             "  <match><dir>/not/top/level</dir></match>\n"
                             "</fontconfig>\n";

    juce::Array<juce::File> folders;
    ASSERT_TRUE (FrameworkReadings::readFontConfFolders (bytesOf (conf), home, dataHome, folders));

    juce::StringArray bytes;
    for (const auto& folder : folders)
        bytes.add (NativePath::toText (NativePath::toBytes (folder).c_str()));

    const juce::StringArray expected { "/usr/share/fonts",
                                       NativePath::toText ((NativePath::toBytes (dataHome) + "/fonts").c_str()),
                                       NativePath::toText ((NativePath::toBytes (home) + "/.fonts").c_str()),
                                       NativePath::toText ("/opt/caf\xe9") };
    EXPECT_EQ (bytes, expected);

    // Without a base for the "xdg" folders they are left out; a file that is not XML names none.
    ASSERT_TRUE (FrameworkReadings::readFontConfFolders (bytesOf (conf), home, {}, folders));
    EXPECT_EQ (folders.size(), 3);
    EXPECT_FALSE (FrameworkReadings::readFontConfFolders (bytesOf ("<fontconfig><dir>/x</dir>"), home, dataHome, folders));
    EXPECT_TRUE (folders.isEmpty());
}

TEST (FrameworkReadings, FontFoldersAreKeptToTreesTheFrameworkCanRead)
{
    // fonts/clean holds only UTF-8 names; fonts/mixed holds a Latin-1 file beside a clean
    // subfolder; fonts/loop holds a link back to fonts. "\xe0." is the name that overran.
    TestFiles::ScratchFolder scratch;
    const auto fonts = inScratch (scratch, "fonts");
    makeFile (inScratch (scratch, "fonts/top.ttf"));
    makeFile (inScratch (scratch, "fonts/clean/a.ttf"));
    makeFile (inScratch (scratch, "fonts/clean/deeper/caf\xc3\xa9.ttf"));
    makeFile (inScratch (scratch, "fonts/mixed/\xe0..ttf"));
    makeFile (inScratch (scratch, "fonts/mixed/good/b.ttf"));
    makeFolder (inScratch (scratch, "fonts/loop"));
    ASSERT_EQ (::symlink ("..", NativePath::toBytes (inScratch (scratch, "fonts/loop/up")).c_str()), 0);
    makeFile (inScratch (scratch, "other/c.ttf"));
    makeFile (inScratch (scratch, "Schriften \xe0./d.ttf"));
    makeFile (inScratch (scratch, "a;b/e.ttf"));

    const auto path = [&] (const std::string& relative) { return inScratch (scratch, relative).getFullPathName(); };

    struct Case { const char* named; juce::StringArray kept; };
    const Case cases[] = {
        { "other",             { path ("other") } },                                  // a clean tree whole
        { "fonts",             { path ("fonts/clean"), path ("fonts/mixed/good") } }, // split round the Latin-1 name and the loop
        { "fonts/mixed",       { path ("fonts/mixed/good") } },
        { "Schriften \xe0.",   {} },                                                  // the folder's own name
        { "a;b",               {} },                                                  // a separator of the list
        { "missing",           {} },
        { "other/c.ttf",       {} },                                                  // not a folder
    };

    for (const auto& c : cases)
    {
        auto kept = FrameworkReadings::readableFontFolders ({ inScratch (scratch, c.named) });
        kept.sort (false);
        auto expected = c.kept;
        expected.sort (false);
        EXPECT_EQ (kept, expected) << c.named;
    }

    // Several folders: each once, in their order.
    EXPECT_EQ (FrameworkReadings::readableFontFolders ({ inScratch (scratch, "other"), inScratch (scratch, "other"), fonts }).size(), 3);
}

TEST (FrameworkReadings, TheFontPathNamesOnlyReadableFoldersWhateverHomeAndTheListHold)
{
    // A home whose name overran the framework's text, with fonts of its own, and a list from the
    // environment that names it, a clean folder and a Latin-1 one.
    TestFiles::ScratchFolder scratch;
    const auto home = inScratch (scratch, "caf\xe9\xe0.");
    makeFile (inScratch (scratch, "caf\xe9\xe0./.fonts/h.ttf"));
    makeFile (inScratch (scratch, "clean/c.ttf"));

    const std::string savedHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
    const char* savedPath = std::getenv ("JUCE_FONT_PATH");
    const std::string savedList = savedPath != nullptr ? savedPath : "";

    ::setenv ("HOME", NativePath::toBytes (home).c_str(), 1);
    const auto list = "~/.fonts;" + NativePath::toBytes (inScratch (scratch, "clean")) + "," + NativePath::toBytes (home);
    ::setenv ("JUCE_FONT_PATH", list.c_str(), 1);
    FrameworkReadings::settleFontFolders();
    const std::string settled = std::getenv ("JUCE_FONT_PATH");

    // Nothing is left: the framework's own last resort, never fonts.conf (which names "~/.fonts").
    ::setenv ("JUCE_FONT_PATH", NativePath::toBytes (home).c_str(), 1);
    FrameworkReadings::settleFontFolders();
    const std::string lastResort = std::getenv ("JUCE_FONT_PATH");

    ::setenv ("HOME", savedHome.c_str(), 1);
    savedPath != nullptr ? ::setenv ("JUCE_FONT_PATH", savedList.c_str(), 1) : ::unsetenv ("JUCE_FONT_PATH");

    EXPECT_EQ (settled, NativePath::toBytes (inScratch (scratch, "clean")));
    EXPECT_EQ (lastResort, "/usr/X11R6/lib/X11/fonts");
}

TEST (FrameworkReadings, ACurrentFolderWhoseNameIsNotUtf8IsLeftForTheRoot)
{
    TestFiles::ScratchFolder scratch;
    const auto plain = inScratch (scratch, "plain");
    const auto latin = inScratch (scratch, "caf\xe9\xe0.");
    makeFolder (plain);
    makeFolder (latin);

    const auto before = NativePath::getCurrentFolder();

    ASSERT_EQ (::chdir (NativePath::toBytes (plain).c_str()), 0);
    EXPECT_FALSE (FrameworkReadings::leaveUnreadableCurrentFolder());
    EXPECT_EQ (NativePath::getCurrentFolder(), plain);

    ASSERT_EQ (::chdir (NativePath::toBytes (latin).c_str()), 0);
    EXPECT_TRUE (FrameworkReadings::leaveUnreadableCurrentFolder());
    EXPECT_EQ (NativePath::getCurrentFolder(), juce::File ("/"));

    ASSERT_EQ (::chdir (NativePath::toBytes (before).c_str()), 0);
}
