#include "document/CommandLine.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using Kind = CommandLine::Request::Kind;

TEST (CommandLine, ParsesBatchAndPictureLinesAsWritten)
{
    struct Case { const char* line; Kind kind; const char* input; const char* output; };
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
        const auto request = CommandLine::parse (c.line);
        EXPECT_EQ (request.kind, c.kind) << c.line;
        EXPECT_EQ (request.inputPath, c.input) << c.line;
        EXPECT_EQ (request.outputPath, c.output) << c.line;
    }
}

TEST (CommandLine, JoinsArgumentsQuotingThoseWithSpaces)
{
    const char* plain[] = { "morvane", "-r", "in.jpg,out.jpg" };
    EXPECT_EQ (CommandLine::joinArguments (3, plain), "-r in.jpg,out.jpg");

    // The shell has removed the quotes of -r "my in.jpg,my out.jpg"; the pair is quoted again.
    const char* spaced[] = { "morvane", "-r", "my in.jpg,my out.jpg" };
    const auto line = CommandLine::joinArguments (3, spaced);
    EXPECT_EQ (line, "-r \"my in.jpg,my out.jpg\"");
    EXPECT_EQ (CommandLine::parse (line).inputPath, "my in.jpg");
    EXPECT_EQ (CommandLine::parse (line).outputPath, "my out.jpg");

    const char* none[] = { "morvane" };
    EXPECT_EQ (CommandLine::parse (CommandLine::joinArguments (1, none)).kind, Kind::nothing);
}

TEST (CommandLine, OnlyAnExistingInputArmsTheJob)
{
    TestFiles::ScratchFolder scratch;
    const auto picture = scratch.getChildFile ("in.jpg");
    picture.replaceWithText ("x");

    EXPECT_TRUE (CommandLine::namesSomething (picture.getFullPathName()));
    EXPECT_TRUE (CommandLine::namesSomething (scratch.get().getFullPathName()));    // a folder counts
    EXPECT_FALSE (CommandLine::namesSomething (scratch.getChildFile ("missing.jpg").getFullPathName()));
    EXPECT_FALSE (CommandLine::namesSomething (""));
    EXPECT_FALSE (CommandLine::namesSomething (CommandLine::parse ("-r \"" + picture.getFullPathName() + "\",\"out.jpg\"").inputPath));
}
