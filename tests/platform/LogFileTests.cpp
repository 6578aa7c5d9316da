/*
 * Writes logs through LogFile and reads them back as raw bytes to check their name, order and
 * length. One log serves two runs: the first makes it and its folder, then the test replaces it
 * with an overlong one that the second run must shorten and append to.
 */
#include "platform/AtomicFileWriter.h"
#include "platform/LogFile.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    std::string contentsOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        // A failed read is reported with the file's name but does not stop here: the caller goes
        // on with whatever bytes there are.
        EXPECT_EQ (RegularFile::read (file, 1 << 24, bytes), RegularFile::Status::ok) << NativePath::toBytes (file);
        return bytes.toString().toStdString();
    }
}

TEST (LogFile, WritesUnderTheNamesOwnBytesAndKeepsOnlyTheEndOfALongLog)
{
    // A log in a folder not made yet, both named in Latin-1 (the name that overran: "\xe0.").
    TestFiles::ScratchFolder scratch;
    const auto folderBytes = NativePath::toBytes (scratch.get()) + "/logs \xe0.";
    const auto log = juce::File (NativePath::toText ((folderBytes + "/caf\xe9.log").c_str()));

    {
        // The block ends the logger before its file is read.
        LogFile logger (log, "Morvane");
        logger.logMessage ("Render Complete 1");
        logger.logMessage ("Render Complete 2");
    }

    auto text = contentsOf (log);
    EXPECT_NE (text.find ("Morvane\nLog started: "), std::string::npos) << text;
    EXPECT_NE (text.find ("Render Complete 1\nRender Complete 2\n"), std::string::npos) << text;

    // A later run appends; a log grown past the limit keeps its last whole lines.
    std::string longLog;
    // Three times the limit forces a cut, and numbered lines make each stretch of the text
    // recognisable.
    for (int line = 0; longLog.size() < 3 * (size_t) LogFile::maxInitialBytes; ++line)
        longLog += "old line " + std::to_string (line) + "\n";

    ASSERT_TRUE (AtomicFileWriter::write (log, [&] (juce::OutputStream& out) { return out.write (longLog.data(), longLog.size()); }).wasOk());

    {
        LogFile logger (log, "Morvane");
        logger.logMessage ("Render Complete 3");
    }

    text = contentsOf (log);
    // The 200 bytes are room for what the second run itself adds.
    EXPECT_LE (text.size(), (size_t) LogFile::maxInitialBytes + 200);
    // A search back from position 0 can match only there, so this asks whether the text begins
    // with a whole old line.
    EXPECT_EQ (text.rfind ("old line ", 0), 0u) << "starts at a whole line";
    EXPECT_NE (text.find (longLog.substr (longLog.size() - 1000)), std::string::npos) << "the end is kept";
    // The new line is 18 bytes with its line end, so nothing may follow it.
    EXPECT_EQ (text.substr (text.size() - 18), "Render Complete 3\n");
}
