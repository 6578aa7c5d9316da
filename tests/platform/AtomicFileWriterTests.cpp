#include "platform/AtomicFileWriter.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    bool writeText (juce::OutputStream& out, const char* text)
    {
        return out.write (text, std::strlen (text));
    }

    int permissionBits (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    }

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

    const mode_t mask = ::umask (022);
    ::umask (mask);
    EXPECT_EQ (permissionBits (file), 0666 & ~(int) mask);

    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0640), 0);

    // Larger than the stream's buffer, so both the buffered and the direct paths run.
    const juce::String big = juce::String::repeatedString ("0123456789", 20000);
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
    EXPECT_EQ (numChildren (scratch.get()), 2);
}

TEST (AtomicFileWriter, AFailedOrAbandonedWriteLeavesTheOldFileAndNoTemporary)
{
    TestFiles::ScratchFolder scratch;
    const auto file = scratch.getChildFile ("settings.xml");
    ASSERT_TRUE (file.replaceWithText ("old"));

    const auto result = AtomicFileWriter::write (file, [] (juce::OutputStream& out) { writeText (out, "half"); return false; },
                                                 "the picture could not be encoded");
    EXPECT_EQ (result.getErrorMessage(), "Cannot write " + file.getFullPathName() + ": the picture could not be encoded");
    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_EQ (numChildren (scratch.get()), 1);

    {
        AtomicFileWriter writer (file);
        ASSERT_TRUE (writer.open().wasOk());
        const auto temporary = writer.getTemporaryFile();
        EXPECT_EQ (temporary.getParentDirectory(), scratch.get());
        EXPECT_TRUE (temporary.getFileName().startsWith (".settings.xml.morvane-")) << temporary.getFileName();
        EXPECT_TRUE (temporary.getFileName().endsWith (".tmp"));
        EXPECT_EQ (temporary.getFileName().length(), juce::String (".settings.xml.morvane-XXXXXX.tmp").length());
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
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

    const auto result = AtomicFileWriter::write (folder.getChildFile ("a.jpg"), [] (juce::OutputStream& out) { return writeText (out, "x"); });
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    EXPECT_TRUE (result.getErrorMessage().endsWith ("Permission denied")) << result.getErrorMessage();
}
