/*
 * Checks how the program's arguments become one command line, then a request, then files. Text
 * goes from joinArguments to parse, which yields a kind, an input path and an output path; toFile
 * and namesSomething then resolve such a path against the current folder. The earlier tests
 * compare text alone, later ones build scratch folders, and the last runs the built program on a
 * picture made by DocumentFixtures. The current folder belongs to the whole process, so the test
 * that changes it also puts it back.
 */
#include "DocumentFixtures.h"
#include "document/CommandLine.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "support/TestFiles.h"
#include "support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using Kind = CommandLine::Request::Kind;

TEST (CommandLine, ParsesBatchAndPictureLinesAsWritten)
{
    struct Case { const char* line; Kind kind; const char* input; const char* output; };
    // The rows fix the grammar: the switch is lower case and needs no space after it, the first
    // comma ends the input, and later commas belong to the output. Thus
    // "in.jpg,out,with,commas.jpg" gives in.jpg and out,with,commas.jpg. A line without the switch
    // is one picture path, commas included.
    const Case cases[] = {
        { "",                                   Kind::nothing,     "",                   "" },
        { "-r in.jpg,out.jpg",                  Kind::batch,       "in.jpg",             "out.jpg" },
        { "-r \"in.jpg,out.jpg\"",              Kind::batch,       "in.jpg",             "out.jpg" },
        { "-r   in.jpg,  out.jpg  ",            Kind::batch,       "in.jpg",             "out.jpg" },
        { "-rin.jpg,out.jpg",                   Kind::batch,       "in.jpg",             "out.jpg" },
        { "-r \"\"\\\\in.jpg,out.jpg\"",        Kind::batch,       "in.jpg",             "out.jpg" },
        // Quoting each path leaves a quote on the input, which then names no file.
        { "-r \"in.jpg\",\"out.jpg\"",          Kind::batch,       "in.jpg\"",           "\"out.jpg" },
        { "-r /a-r/in.jpg,/b-r/out-r.jpg",      Kind::batch,       "/a-r/in.jpg",        "/b-r/out-r.jpg" },
        { "-r in.jpg,out,with,commas.jpg",      Kind::batch,       "in.jpg",             "out,with,commas.jpg" },
        { "-r in.jpg,/x/in.jpg.copy.jpg",       Kind::batch,       "in.jpg",             "/x/in.jpg.copy.jpg" },
        { "-r in.jpg",                          Kind::batch,       "in.jpg",             "" },
        { "-R in.jpg,out.jpg",                  Kind::openPicture, "-R in.jpg,out.jpg",  "" },
        { "\"/pictures/my photo.jpg\"",         Kind::openPicture, "/pictures/my photo.jpg", "" },
        { "/pictures/photo.jpg",                Kind::openPicture, "/pictures/photo.jpg", "" },
    };

    for (const auto& c : cases)
    {
        // A batch line without an output still parses as a batch, with an empty output path, so
        // the kind alone does not promise both paths.
        const auto request = CommandLine::parse (c.line);
        EXPECT_EQ (request.kind, c.kind) << c.line;
        EXPECT_EQ (request.inputPath, c.input) << c.line;
        EXPECT_EQ (request.outputPath, c.output) << c.line;
    }
}

TEST (CommandLine, JoinsArgumentsQuotingThoseWithSpaces)
{
    // The count includes the program name, which the joined line leaves out.
    const char* plain[] = { "morvane", "-r", "in.jpg,out.jpg" };
    EXPECT_EQ (CommandLine::joinArguments (3, plain), "-r in.jpg,out.jpg");

    // The shell has removed the quotes of -r "my in.jpg,my out.jpg"; the pair is quoted again.
    const char* spaced[] = { "morvane", "-r", "my in.jpg,my out.jpg" };
    // One pair of quotes encloses both paths. Quoting them separately would leave a quote on the
    // input, as the table above shows, and the round trip would fail.
    const auto line = CommandLine::joinArguments (3, spaced);
    EXPECT_EQ (line, "-r \"my in.jpg,my out.jpg\"");
    EXPECT_EQ (CommandLine::parse (line).inputPath, "my in.jpg");
    EXPECT_EQ (CommandLine::parse (line).outputPath, "my out.jpg");

    const char* none[] = { "morvane" };
    EXPECT_EQ (CommandLine::parse (CommandLine::joinArguments (1, none)).kind, Kind::nothing);

    // Latin-1 bytes (0xe0 once overran the text's buffer) are kept, never read as UTF-8.
    const char* latin[] = { "morvane", "-r", "in\xe0\xc0.jpg,out\xf0\x80 \xff.png" };
    // The argument also holds a space, so these bytes must survive the quoting as well as the
    // split at the comma.
    const auto request = CommandLine::parse (CommandLine::joinArguments (3, latin));
    EXPECT_EQ (request.kind, Kind::batch);
    EXPECT_EQ (NativePath::toBytes (request.inputPath), "in\xe0\xc0.jpg");
    EXPECT_EQ (NativePath::toBytes (request.outputPath), "out\xf0\x80 \xff.png");
}

TEST (CommandLine, OnlyAnExistingInputArmsTheJob)
{
    TestFiles::ScratchFolder scratch;
    const auto picture = scratch.getChildFile ("in.jpg");
    // The content is no picture: the check is about existence, not about whether the file can be
    // decoded.
    picture.replaceWithText ("x");

    EXPECT_TRUE (CommandLine::namesSomething (picture.getFullPathName()));
    EXPECT_TRUE (CommandLine::namesSomething (scratch.get().getFullPathName()));    // a folder counts
    EXPECT_FALSE (CommandLine::namesSomething (scratch.getChildFile ("missing.jpg").getFullPathName()));
    EXPECT_FALSE (CommandLine::namesSomething (""));
    // The input parsed here ends in a quote, so it names nothing although in.jpg itself exists.
    EXPECT_FALSE (CommandLine::namesSomething (CommandLine::parse ("-r \"" + picture.getFullPathName() + "\",\"out.jpg\"").inputPath));
}

TEST (CommandLine, PathsAreTakenAsTheSystemTakesThem)
{
    // work/link -> other/deep: "link/.." is other, not work. "~" is a character of a name.
    TestFiles::ScratchFolder scratch;
    const auto work = scratch.getChildFile ("work"), other = scratch.getChildFile ("other");
    ASSERT_TRUE (NativePath::createFolder (work) && NativePath::createFolder (other.getChildFile ("deep")));
    // The system reads a relative link target from the folder that holds the link, so ".." here
    // leads from work to its sibling other.
    ASSERT_EQ (::symlink ("../other/deep", (NativePath::toBytes (work) + "/link").c_str()), 0);
    ASSERT_TRUE (work.getChildFile ("in.jpg").replaceWithText ("x"));

    const auto before = NativePath::getCurrentFolder();
    ASSERT_EQ (::chdir (NativePath::toBytes (work).c_str()), 0);

    struct Case { const char* path; juce::File file; };
    // An empty File stands for a refused path, while a path whose last name does not exist yet is
    // accepted. For "link/../../work/x" the link leads to other/deep, the first ".." to other, the
    // second to the scratch folder, and work/x follows from there. Tilde names are joined as text
    // because getChildFile takes a leading tilde for an absolute path.
    const Case cases[] = {
        { "~photo.jpg",          work.getFullPathName() + "/~photo.jpg" },
        { "sub/~out.png",        work.getFullPathName() + "/sub/~out.png" },
        { "./~",                 work.getFullPathName() + "/~" },
        { "link/../in.jpg",      other.getChildFile ("in.jpg") },
        { "link/../../work/x",   work.getChildFile ("x") },
        { "in.jpg/../x",         {} },    // ".." after a file: the system refuses it
        { "missing/../in.jpg",   {} },
        { "",                    {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CommandLine::toFile (c.path), c.file) << c.path;

    // Shortening "link/.." as text would give work, where in.jpg does exist, so the second check
    // tells the two readings apart.
    EXPECT_TRUE (CommandLine::namesSomething ("link/.."));
    EXPECT_FALSE (CommandLine::namesSomething ("link/../in.jpg")) << "other holds no in.jpg";
    EXPECT_FALSE (CommandLine::namesSomething ("~"));

    // The checks since the first chdir are EXPECTs, which do not leave the function, so a failed
    // row still reaches this line.
    ASSERT_EQ (::chdir (NativePath::toBytes (before).c_str()), 0);
}

TEST (CommandLine, TheBatchJobReadsAndWritesNamesThatAreNotUtf8)
{
    // A folder, an input and an output named in Latin-1, given relative to the current folder as
    // a user's shell would: the job reads the picture, writes the output under its own bytes
    // and names it on one line with every such byte escaped.
    TestFiles::ScratchFolder scratch;
    const auto folder = scratch.get().getChildFile (NativePath::toText ("Fotos \xe0"));
    ASSERT_TRUE (NativePath::createFolder (folder));
    const auto plain = scratch.getChildFile ("in.jpg");
    ASSERT_TRUE (DocumentFixtures::writeJpeg (*DocumentFixtures::quadrants (64, 48), {}, plain));
    const auto input = NativePath::toBytes (folder) + "/in\xe0\xc0.jpg";
    // The picture is written under a plain name and renamed with raw bytes, so the name on disk is
    // exactly the one the test means.
    ASSERT_EQ (std::rename (plain.getFullPathName().toRawUTF8(), input.c_str()), 0);

    const auto program = TestFiles::binaryDir().getChildFile ("morvane");
    if (! program.existsAsFile())
        throw TestFiles::MissingFixture ("the program is not built: " + program.getFullPathName().toStdString());

    const auto argument = NativePath::toText ("-r");
    const auto pair = NativePath::toText ("in\xe0\xc0.jpg,out\xff\x80.png");
    const auto escapedFolder = folder.getParentDirectory().getFullPathName() + "/Fotos \\xe0";
    // Both runs get the same arguments. The second finds the first output in place and must write
    // beside it, with " (1)" before the extension.
    const std::pair<const char*, const char*> outputs[] = { { "out\xff\x80.png", "out\\xff\\x80.png" },
                                                            { "out\xff\x80 (1).png", "out\\xff\\x80 (1).png" } };

    for (const auto& [written, shown] : outputs)
    {
        const auto result = TestProcess::run (program, { argument, pair }, scratch.getChildFile ("home"), folder);
        EXPECT_EQ (result.exitCode, 0) << result.standardError;
        EXPECT_EQ (result.standardError, "morvane: wrote " + escapedFolder + "/" + shown + "\n");

        juce::MemoryBlock bytes;
        const auto output = folder.getChildFile (NativePath::toText (written));
        ASSERT_EQ (RegularFile::read (output, 1 << 24, bytes), RegularFile::Status::ok) << shown;
        EXPECT_EQ (std::memcmp (bytes.getData(), "\x89PNG", 4), 0);
        // Asking the system with the raw bytes checks the name on disk without going through
        // toText.
        EXPECT_EQ (::access ((NativePath::toBytes (folder) + "/" + written).c_str(), F_OK), 0);
    }

    EXPECT_EQ (::access (input.c_str(), F_OK), 0);
}
