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
    struct Case { std::string bytes; int keptBytes; };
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
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            kept += NativePath::keptByte (p.getAndAdvance()) >= 0 ? 1 : 0;

        EXPECT_EQ (kept, c.keptBytes) << c.bytes;

        if (c.keptBytes == 0)
        {
            EXPECT_EQ (text, juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size()));
        }
    }

    const auto latin = NativePath::toText ("in\xe0.jpg");
    EXPECT_EQ (latin.length(), 7);
    EXPECT_EQ (latin[2], (juce::juce_wchar) 0xdce0);
    EXPECT_EQ (NativePath::keptByte (latin[2]), 0xe0);
    EXPECT_EQ (NativePath::keptByte ('a'), -1);
    EXPECT_EQ (NativePath::keptByte (0xdc7f), -1);
    EXPECT_EQ (juce::File ("/tmp").getChildFile (latin).getFileName(), latin);

    // Every byte once, and random strings: always the same bytes back.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += (char) b;

    EXPECT_EQ (NativePath::toBytes (NativePath::toText (all.data(), all.size())), all);

    std::mt19937 random (52);
    for (int i = 0; i < 2000; ++i)
    {
        std::string bytes ((size_t) (random() % 24), ' ');
        for (auto& b : bytes)
            b = (char) (1 + random() % 255);

        const auto text = NativePath::toText (bytes.data(), bytes.size());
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
    ASSERT_EQ (::chdir (NativePath::toBytes (before).c_str()), 0);

    EXPECT_EQ (NativePath::toBytes (current), inside);
    EXPECT_EQ (current.getParentDirectory(), scratch.get());
}
