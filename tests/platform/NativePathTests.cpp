/*
 * Checks that NativePath carries names between the system's bytes and the framework's text without
 * loss, and that its file, folder, environment and extension calls work on such names. A byte that
 * is no part of valid UTF-8 travels in the text as one character, 0xdc00 plus the byte, and
 * toBytes() turns it back. Results are therefore mostly compared as bytes, not as text. Where the
 * disk matters, files, folders and links are made with plain system calls, so that NativePath is
 * measured against the system and not against itself.
 */
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>

namespace
{
    /** True when the text's bytes are what the framework's character walks can take. */
    bool isFrameworkText (const juce::String& text)
    {
        return juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    }

    std::string bytesOf (const char* text) { return std::string (text); }
}

TEST (NativePath, EveryByteStringComesBackAsItWent)
{
    // keptBytes counts the bytes that cannot be read as UTF-8 and so travel as characters of their
    // own.
    struct Case { std::string bytes; int keptBytes; };
    // In the last row e2 82 ac is a whole euro sign, while the e2 82 after it lacks its third
    // byte: two bytes are kept. An invalid sequence is kept byte by byte, never as one replacement
    // character, or its length and values would be lost.
    const Case cases[] = {
        { "", 0 },
        { "plain/path name.jpg", 0 },
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8", 0 },   // UTF-8 stays as it is
        { "in\xe0.jpg", 1 },                                // Latin-1 "a grave": the byte that overran
        { "\xc0\x80", 2 },                                  // an over-long 0
        { "\x80", 1 },
        { "\xf0", 1 },
        { "\xff\xfe", 2 },
        { "\xed\xb3\xa0", 3 },                              // a surrogate in UTF-8 is three bytes, not a character
        { "\xf4\x90\x80\x80", 4 },                          // beyond U+10FFFF
        { "\xe2\x82", 2 },                                  // a character cut short
        { "ok\xe2\x82\xac\xe2\x82", 2 },
    };

    for (const auto& c : cases)
    {
        const auto text = NativePath::toText (c.bytes.data(), c.bytes.size());
        EXPECT_TRUE (isFrameworkText (text)) << c.bytes;
        EXPECT_EQ (NativePath::toBytes (text), c.bytes);
        EXPECT_EQ (NativePath::keepsBytes (text), c.keptBytes > 0) << c.bytes;

        int kept = 0;
        // Walks whole characters, not bytes: each kept byte must have become exactly one character
        // that keptByte() recognises.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            kept += NativePath::keptByte (p.getAndAdvance()) >= 0 ? 1 : 0;

        EXPECT_EQ (kept, c.keptBytes) << c.bytes;

        // With nothing to keep, the text must equal the framework's own decoding, so that ordinary
        // names compare equal wherever they come from.
        if (c.keptBytes == 0)
        {
            EXPECT_EQ (text, juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size()));
        }
    }

    const auto latin = NativePath::toText ("in\xe0.jpg");
    // Seven bytes give seven characters, the odd byte being one of them.
    EXPECT_EQ (latin.length(), 7);
    // 0xdc00 + 0xe0 = 0xdce0, a lone surrogate. Valid UTF-8 never decodes to one, so it cannot be
    // mistaken for a character of the name.
    EXPECT_EQ (latin[2], (juce::juce_wchar) 0xdce0);
    EXPECT_EQ (NativePath::keptByte (latin[2]), 0xe0);
    EXPECT_EQ (NativePath::keptByte ('a'), -1);
    // Bytes below 0x80 are ASCII and always valid, so 0xdc00 + 0x7f stands for no kept byte; the
    // first that can is 0xdc80.
    EXPECT_EQ (NativePath::keptByte (0xdc7f), -1);
    // The framework's own path handling must also pass the character through unchanged.
    EXPECT_EQ (juce::File ("/tmp").getChildFile (latin).getFileName(), latin);

    // Every byte once, and random strings: always the same bytes back.
    std::string all;
    // Starts at 1 because a zero byte ends a name and cannot be part of one.
    for (int b = 1; b < 256; ++b)
        all += (char) b;

    EXPECT_EQ (NativePath::toBytes (NativePath::toText (all.data(), all.size())), all);

    // The fixed seed gives the same strings in every run, so a failure can be repeated.
    std::mt19937 random (52);
    for (int i = 0; i < 2000; ++i)
    {
        // Lengths run from 0 to 23 and bytes from 1 to 255, so empty strings and sequences cut
        // short at the end come up too.
        std::string bytes ((size_t) (random() % 24), ' ');
        for (auto& b : bytes)
            b = (char) (1 + random() % 255);

        const auto text = NativePath::toText (bytes.data(), bytes.size());
        // ASSERT ends the test at the first bad string rather than reporting up to 2000 of them.
        ASSERT_TRUE (isFrameworkText (text));
        ASSERT_EQ (NativePath::toBytes (text), bytes);
    }

    EXPECT_EQ (NativePath::toText (nullptr), juce::String());
    EXPECT_EQ (NativePath::toText (bytesOf ("stop\0here").data(), 9), "stop");
}

TEST (NativePath, FilesWhoseNamesAreNotUtf8AreFoundReadAndRemoved)
{
    TestFiles::ScratchFolder scratch;
    const auto rawFolder = NativePath::toBytes (scratch.get());
    const std::string rawName = rawFolder + "/caf\xe9 \xe0.jpg";
    // The system call puts exactly these bytes on the disk; O_EXCL makes sure that the file is
    // new.
    const int fd = ::open (rawName.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::write (fd, "pixels", 6), 6);
    ::close (fd);

    const auto file = scratch.get().getChildFile (NativePath::toText ("caf\xe9 \xe0.jpg"));
    EXPECT_EQ (NativePath::toBytes (file), rawName);
    EXPECT_TRUE (NativePath::exists (file));
    EXPECT_TRUE (NativePath::isFile (file));
    EXPECT_FALSE (NativePath::isFolder (file));
    EXPECT_TRUE (NativePath::isFolder (scratch.get()));
    EXPECT_FALSE (NativePath::isFile (scratch.get()));

    juce::MemoryBlock bytes;
    ASSERT_EQ (RegularFile::read (file, 100, bytes), RegularFile::Status::ok);
    EXPECT_EQ (bytes.toString(), "pixels");

    EXPECT_TRUE (NativePath::removeFile (file));
    // Asks the system under the raw name, so that a removal which hit some other name would show.
    EXPECT_NE (::access (rawName.c_str(), F_OK), 0);
    EXPECT_TRUE (NativePath::removeFile (file)) << "nothing there counts as removed";
    EXPECT_FALSE (NativePath::exists (file));
}

TEST (NativePath, TheCurrentFolderKeepsItsBytes)
{
    TestFiles::ScratchFolder scratch;
    const auto inside = NativePath::toBytes (scratch.get()) + "/Fotos \xc0 \xe0";
    ASSERT_EQ (::mkdir (inside.c_str(), 0755), 0);

    const auto before = NativePath::getCurrentFolder();
    ASSERT_TRUE (NativePath::isFolder (before));
    ASSERT_EQ (::chdir (inside.c_str()), 0);
    const auto current = NativePath::getCurrentFolder();
    // The current folder belongs to the whole process: it is put back before the checks, so that a
    // failing one cannot leave later tests inside the scratch folder.
    ASSERT_EQ (::chdir (NativePath::toBytes (before).c_str()), 0);

    EXPECT_EQ (NativePath::toBytes (current), inside);
    EXPECT_EQ (current.getParentDirectory(), scratch.get());
}

TEST (NativePath, NamesAreResolvedAsTheSystemTakesThem)
{
    // scratch/real/inner, scratch/link -> real/inner: "link/.." is real, not scratch.
    TestFiles::ScratchFolder scratch;
    const auto root = NativePath::toBytes (scratch.get());
    ASSERT_EQ (::mkdir ((root + "/real").c_str(), 0755), 0);
    ASSERT_EQ (::mkdir ((root + "/real/inner").c_str(), 0755), 0);
    ASSERT_EQ (::symlink ((root + "/real/inner").c_str(), (root + "/link").c_str()), 0);

    struct Case { const char* name; std::string expected; };
    // A leading "~" is an ordinary character here, not a home folder. Only ".." has to ask the
    // disk: "sub" and "a" do not exist and still resolve, while "missing/.." is refused. In
    // "link/../../x.jpg" the link leads to real/inner, the first ".." gives real and the second
    // the scratch folder.
    const Case cases[] = {
        { "~out.png",                root + "/~out.png" },
        { "sub/~out.png",            root + "/sub/~out.png" },
        { "~",                       root + "/~" },
        { "./a/./b.jpg",             root + "/a/b.jpg" },
        { "link/../in.jpg",          root + "/real/in.jpg" },
        { "link/../../x.jpg",        root + "/x.jpg" },
        { "link/in.jpg",             root + "/link/in.jpg" },          // links kept as written
        { "real//inner///p.jpg",     root + "/real/inner/p.jpg" },
        { "caf\xe9/\xe0.jpg",        root + "/caf\xe9/\xe0.jpg" },
        { "/abs/~x/y",               "/abs/~x/y" },
        { "/..",                     "/" },
        { "missing/../in.jpg",       "" },                              // the system says no
        { "",                        "" },
    };

    for (const auto& c : cases)
    {
        const auto resolved = NativePath::resolve (NativePath::toText (c.name), scratch.get());
        // An empty File is the sign of refusal, written as an empty string in the table.
        EXPECT_EQ (resolved == juce::File() ? std::string() : NativePath::toBytes (resolved), c.expected) << c.name;
    }

    EXPECT_EQ (NativePath::toBytes (NativePath::child (scratch.get(), "~photo.jpg")), root + "/~photo.jpg");
    EXPECT_EQ (NativePath::toBytes (NativePath::child (scratch.get(), NativePath::toText ("voil\xe0.jpg"))), root + "/voil\xe0.jpg");

    // child() takes a single name: one that is empty, stands for the folder itself or its parent,
    // or holds a slash gives an empty File, so the result is always directly inside the folder.
    for (const char* bad : { "", ".", "..", "a/b", "../x" })
        EXPECT_EQ (NativePath::child (scratch.get(), bad), juce::File()) << bad;

    // resolve() leaves the link itself in the path; had it been followed, isLink() would be asked
    // about real/inner.
    EXPECT_TRUE (NativePath::isLink (NativePath::resolve ("link", scratch.get())));
    EXPECT_FALSE (NativePath::isLink (NativePath::resolve ("real", scratch.get())));
    EXPECT_TRUE (NativePath::isAbsolute ("/x"));
    EXPECT_FALSE (NativePath::isAbsolute ("~/x"));
}

TEST (NativePath, TheEnvironmentHomeAndProgramKeepTheirBytes)
{
    const auto* previous = std::getenv ("MORVANE_TEST_VALUE");
    // The test stops if the variable is already set, since it would overwrite and then remove it.
    ASSERT_EQ (previous, nullptr);
    ::setenv ("MORVANE_TEST_VALUE", "/tmp/caf\xe9/\xe0.", 1);
    EXPECT_EQ (NativePath::toBytes (NativePath::environment ("MORVANE_TEST_VALUE")), "/tmp/caf\xe9/\xe0.");
    EXPECT_TRUE (isFrameworkText (NativePath::environment ("MORVANE_TEST_VALUE")));
    ::unsetenv ("MORVANE_TEST_VALUE");
    EXPECT_EQ (NativePath::environment ("MORVANE_TEST_VALUE"), juce::String());

    // Copied into a string, because the pointer getenv gives may no longer hold the old value
    // after setenv.
    const std::string savedHome = std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "";
    ::setenv ("HOME", "/home/voil\xe0.", 1);
    EXPECT_EQ (NativePath::toBytes (NativePath::getHomeFolder()), "/home/voil\xe0.");
    ::setenv ("HOME", "relative", 1);
    EXPECT_TRUE (NativePath::isAbsolute (NativePath::getHomeFolder().getFullPathName())) << "the password database answers";
    ::setenv ("HOME", savedHome.c_str(), 1);

    const auto program = NativePath::getExecutableFile();
    EXPECT_TRUE (NativePath::isFile (program));
    EXPECT_FALSE (NativePath::isLink (program));
    EXPECT_GT (NativePath::fileSize (program), 0);
    // A missing file gives -1, which keeps it apart from an empty one of size 0.
    EXPECT_EQ (NativePath::fileSize (program.getSiblingFile ("no such file here")), -1);
}

TEST (NativePath, KeptBytesAreShownReadably)
{
    struct Case { const char* bytes; const char* shown; };
    // Latin-1 e0 is U+00E0, in UTF-8 c3 a0. 85 is a control code in Latin-1, so U+FFFD, the
    // replacement character ef bf bd, is shown instead.
    const Case cases[] = {
        { "voil\xe0.jpg",                    "voil\xc3\xa0.jpg" },
        { "caf\xc3\xa9",                     "caf\xc3\xa9" },          // UTF-8 stays as it is
        { "x\x85y",                          "x\xef\xbf\xbdy" },       // no printable Latin-1 character
    };

    for (const auto& c : cases)
    {
        const auto shown = NativePath::toDisplayText (NativePath::toText (c.bytes));
        EXPECT_EQ (std::string (shown.toRawUTF8()), c.shown) << c.bytes;
        // Text for display holds no kept bytes and so no longer leads back to the file: turned
        // into bytes, this name would have c3 a0 where the disk has e0.
        EXPECT_FALSE (NativePath::keepsBytes (shown));
    }
}

TEST (NativePath, ANamesExtensionIsOneRuleForSplittingAndReplacingIt)
{
    // The extension is the name's text from its last dot, also a dot that begins the name; a
    // replaced one stays in the name's own folder, whatever the name begins with.
    const auto folder = NativePath::resolve ("/p/q");

    struct Case { std::string name; const char* extension; std::string stem; const char* replacedBy; std::string result; };
    // The new extension may come with its dot or without: "png" and ".tiff" both give one dot. An
    // empty one takes the dot away too. "photo." has the bare dot as its extension, so replacing
    // it gives "photo.png" and not "photo..png".
    const Case cases[] = {
        { "photo.jpg",          ".jpg",  "photo",          "png",   "photo.png" },
        { "photo (1).jpg",      ".jpg",  "photo (1)",      ".tiff", "photo (1).tiff" },
        { "photo",              "",      "photo",          "jpg",   "photo.jpg" },
        { "photo.jpg",          ".jpg",  "photo",          "",      "photo" },
        { "~photo.jpg",         ".jpg",  "~photo",         "png",   "~photo.png" },
        { "a.b.jpg",            ".jpg",  "a.b",            "png",   "a.b.png" },
        { ".png",               ".png",  "",               "jpg",   ".jpg" },
        { "photo.",             ".",     "photo",          "png",   "photo.png" },
        { "caf\xe9.j\xe0",      ".j\xe0", "caf\xe9",        "jpg",   "caf\xe9.jpg" },
    };

    for (const auto& c : cases)
    {
        const auto file = NativePath::child (folder, NativePath::toText (c.name.c_str()));
        EXPECT_EQ (NativePath::toBytes (NativePath::getFileExtension (file)), c.extension) << c.name;
        EXPECT_EQ (NativePath::toBytes (NativePath::getFileNameWithoutExtension (file)), c.stem) << c.name;
        // The whole path is compared, which also shows that the file stayed in its folder.
        EXPECT_EQ (NativePath::toBytes (NativePath::withFileExtension (file, c.replacedBy)), "/p/q/" + c.result) << c.name;
    }

    // The stem of ".png" is empty, so taking the extension away would leave the path of the folder
    // itself; an empty File is given instead.
    EXPECT_EQ (NativePath::withFileExtension (NativePath::child (folder, ".png"), ""), juce::File()) << "no name is left";
    EXPECT_EQ (NativePath::withFileExtension ({}, "png"), juce::File());
}
