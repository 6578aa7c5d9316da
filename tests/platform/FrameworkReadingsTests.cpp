#include "platform/FrameworkReadings.h"
#include "platform/NativePath.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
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

    /** A TrueType font of the system's, or an empty File. */
    juce::File systemTrueTypeFont()
    {
        for (const auto& folder : { "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts" })
            for (const auto& entry : juce::RangedDirectoryIterator (juce::File (folder), true, "*.ttf"))
                return entry.getFile();

        return {};
    }

    std::uint16_t readU16 (const juce::MemoryBlock& bytes, size_t at)
    {
        const auto* b = static_cast<const std::uint8_t*> (bytes.getData()) + at;
        return (std::uint16_t) ((b[0] << 8) | b[1]);
    }

    std::uint32_t readU32 (const juce::MemoryBlock& bytes, size_t at)
    {
        return ((std::uint32_t) readU16 (bytes, at) << 16) | readU16 (bytes, at + 2);
    }

    /** Writes a copy of a TrueType font whose family names (in its name table) are replaced by
        one as long, made of letter followed by "q"s: a family no other font has.
        @returns false when the font has no name table to rename */
    bool writeRenamedFont (const juce::File& source, const juce::File& target, char letter)
    {
        juce::MemoryBlock bytes;

        if (! source.loadFileAsData (bytes) || bytes.getSize() < 12)
            return false;

        auto* data = static_cast<std::uint8_t*> (bytes.getData());
        const auto tables = readU16 (bytes, 4);
        bool renamed = false;

        for (size_t i = 0; i < tables && 12 + 16 * (i + 1) <= bytes.getSize(); ++i)
        {
            const auto entry = 12 + 16 * i;

            if (std::memcmp (data + entry, "name", 4) != 0)
                continue;

            const auto table = (size_t) readU32 (bytes, entry + 8);
            const auto count = readU16 (bytes, table + 2);
            const auto strings = table + readU16 (bytes, table + 4);

            for (size_t r = 0; r < count; ++r)
            {
                const auto record = table + 6 + 12 * r;
                const auto platform = readU16 (bytes, record);
                const auto nameId = readU16 (bytes, record + 6);
                const auto length = (size_t) readU16 (bytes, record + 8);
                const auto at = strings + readU16 (bytes, record + 10);

                // The family, the typographic family and the family of weight, width and slope.
                if ((nameId != 1 && nameId != 16 && nameId != 21) || at + length > bytes.getSize())
                    continue;

                const size_t unitBytes = platform == 1 ? 1 : 2;

                for (size_t c = 0; c * unitBytes < length; ++c)
                {
                    auto* unit = data + at + c * unitBytes;

                    if (unitBytes == 2)
                        unit[0] = 0;

                    unit[unitBytes - 1] = (std::uint8_t) (c == 0 ? letter : 'q');
                }

                renamed = true;
            }
        }

        return renamed && target.replaceWithData (bytes.getData(), bytes.getSize());
    }

    /** The font families the framework's own font scan finds in a process of its own started
        from here, with environment's variables set (an empty value: unset) and JUCE_FONT_PATH
        unset, in folder; with settled, once FrameworkReadings::settleFontFolders has set
        JUCE_FONT_PATH. */
    juce::StringArray familiesFound (const std::map<std::string, std::string>& environment, const juce::File& folder, bool settled)
    {
        int channel[2];

        if (::pipe (channel) != 0)
            return { "(no pipe)" };

        const auto child = ::fork();

        if (child == 0)
        {
            ::close (channel[0]);
            ::unsetenv ("JUCE_FONT_PATH");

            for (const auto& [name, value] : environment)
                value.empty() ? ::unsetenv (name.c_str()) : ::setenv (name.c_str(), value.c_str(), 1);

            if (::chdir (NativePath::toBytes (folder).c_str()) != 0)
                ::_exit (2);

            if (settled)
                FrameworkReadings::settleFontFolders();

            // A scan this process may have made before is forgotten.
            juce::DeletedAtShutdown::deleteAll();
            const auto families = juce::Font::findAllTypefaceNames().joinIntoString ("\n") + "\n";
            const auto text = families.toStdString();

            for (size_t written = 0; written < text.size();)
            {
                const auto n = ::write (channel[1], text.data() + written, text.size() - written);

                if (n <= 0)
                    ::_exit (3);

                written += (size_t) n;
            }

            ::_exit (0);
        }

        ::close (channel[1]);
        std::string text;
        char buffer[4096];

        for (ssize_t n; (n = ::read (channel[0], buffer, sizeof (buffer))) > 0;)
            text.append (buffer, (size_t) n);

        ::close (channel[0]);
        int status = 0;

        if (child < 0 || ::waitpid (child, &status, 0) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            return { "(the scan's process failed)" };

        juce::StringArray families;
        families.addLines (text);
        families.removeEmptyStrings();
        families.sort (false);
        return families;
    }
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

TEST (FrameworkReadings, TheSettledFontFoldersGiveTheFontsTheFrameworksOwnScanFinds)
{
    // Fonts where the system's fonts.conf sends the framework: the home folder's ".fonts" and the
    // "xdg" folder, under $XDG_DATA_HOME or, where it is unset, ~/.local/share. Each has a family
    // of its own, so that what a scan finds tells where it looked.
    const auto font = systemTrueTypeFont();

    if (font == juce::File())
        GTEST_SKIP() << "no TrueType font on this system to copy";

    TestFiles::ScratchFolder scratch;
    const auto home = inScratch (scratch, "home");
    const auto data = inScratch (scratch, "data");
    makeFolder (inScratch (scratch, "home/.fonts"));
    makeFolder (inScratch (scratch, "home/.local/share/fonts"));
    makeFolder (inScratch (scratch, "data/fonts"));
    ASSERT_TRUE (writeRenamedFont (font, inScratch (scratch, "home/.fonts/h.ttf"), 'H'));
    ASSERT_TRUE (writeRenamedFont (font, inScratch (scratch, "home/.local/share/fonts/l.ttf"), 'L'));
    ASSERT_TRUE (writeRenamedFont (font, inScratch (scratch, "data/fonts/d.ttf"), 'D'));

    struct Case { const char* name; std::map<std::string, std::string> environment; juce::StringArray foundIn; };
    const Case cases[] = {
        { "with XDG_DATA_HOME", { { "HOME", NativePath::toBytes (home) }, { "XDG_DATA_HOME", NativePath::toBytes (data) } }, { "H", "D" } },
        { "without XDG_DATA_HOME", { { "HOME", NativePath::toBytes (home) }, { "XDG_DATA_HOME", "" } }, { "H", "L" } },
    };

    for (const auto& c : cases)
    {
        const auto framework = familiesFound (c.environment, scratch.get(), false);
        const auto settled = familiesFound (c.environment, scratch.get(), true);
        EXPECT_EQ (settled, framework) << c.name;

        for (const auto& letter : c.foundIn)
        {
            const auto family = std::find_if (framework.begin(), framework.end(), [&] (const juce::String& f)
                                              { return f.startsWith (letter + "qq"); });
            EXPECT_NE (family, framework.end()) << c.name << ": the framework found no font in the folder of " << letter;
        }
    }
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
