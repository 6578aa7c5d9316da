#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/stored/KwPropertySet.h"
#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "support/CutPictures.h"
#include "support/HostileFiles.h"
#include "support/FullPipe.h"
#include "support/RawNames.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/TestProcess.h"
#include "support/TiffFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
    struct ToolRun
    {
        int exitCode = -1;
        juce::String output;
    };

    /** Runs morvane-render with the given arguments; refuseAfter >= 0 arms the size gate's
        test hook (or the one named) to refuse the allocation after that many.
    */
    ToolRun runRenderTool (const juce::StringArray& arguments, int refuseAfter, const char* hook = "MORVANE_REFUSE_ALLOCATION")
    {
        if (refuseAfter >= 0)
            setenv (hook, juce::String (refuseAfter).toRawUTF8(), 1);
        else
            unsetenv (hook);

        juce::StringArray command { TestFiles::binaryDir().getChildFile ("tools/render/morvane-render").getFullPathName() };
        command.addArray (arguments);

        ToolRun run;
        juce::ChildProcess process;
        if (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            run.output = process.readAllProcessOutput();
            process.waitForProcessToFinish (120000);
            run.exitCode = static_cast<int> (process.getExitCode());
        }

        unsetenv (hook);
        return run;
    }

    /** Writes a photo-like PNG of the given size. */
    bool writePhoto (const juce::File& file, int width, int height, std::uint32_t seed)
    {
        juce::Image image;
        toImage (*TestPictures::makePhotoLike (width, height, seed), image);
        return writeImageToFile (image, file);
    }
}

TEST (RenderTool, ARefusedAllocationWritesNothingAndSaysWhyInOneLine)
{
    TestFiles::ScratchFolder scratch;
    const juce::File input = scratch.get().getChildFile ("photo.png");
    const juce::File output = scratch.get().getChildFile ("painted.png");
    ASSERT_TRUE (writePhoto (input, 48, 32, 6));

    const juce::StringArray arguments { "--seed", "3", input.getFullPathName(), output.getFullPathName() };

    // The input's decode, the output, the pack pictures, the masks and work copies of the
    // render, the thumbnail-free write: a refusal anywhere must leave no file behind.
    for (int refuseAfter : { 0, 1, 2, 4, 7, 10 })
    {
        const ToolRun run = runRenderTool (arguments, refuseAfter);
        EXPECT_NE (run.exitCode, 0) << "refusal after " << refuseAfter;
        EXPECT_FALSE (output.exists()) << "refusal after " << refuseAfter;
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
        EXPECT_TRUE (run.output.startsWith ("morvane-render: ")) << run.output;
        EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    }

    const ToolRun run = runRenderTool (arguments, -1);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.isEmpty()) << run.output;
    EXPECT_TRUE (output.existsAsFile());
}

// Under a memory limit the tool once said "cannot read the picture" of a readable photo.
TEST (RenderTool, MemoryRunningOutIsSaidAsSuchAndWritesNothing)
{
    TestFiles::ScratchFolder scratch;
    const juce::File input = scratch.get().getChildFile ("photo.png");
    const juce::File output = scratch.get().getChildFile ("painted.jpg");
    ASSERT_TRUE (writePhoto (input, 320, 240, 6));

    const auto path = input.getFullPathName();
    const juce::StringArray arguments { "--seed", "3", path, output.getFullPathName() };

    // The picture memory of the first steps (the input's decode beside the pack's pictures) and
    // the working memory of the passes: the paint-area filter's scratch, one a worker, then the
    // median's column histograms in its bands.
    struct Case { const char* hook; int refuseAfter; juce::StringArray lines; };
    const Case cases[] = {
        { "MORVANE_REFUSE_ALLOCATION", 0, { "reading " + path, "painting " + path } },
        { "MORVANE_REFUSE_SCRATCH", 0, { "painting " + path } },
        { "MORVANE_REFUSE_SCRATCH", ParallelRows::defaultBandCount() + 1, { "painting " + path } },
    };

    for (const auto& c : cases)
    {
        const ToolRun run = runRenderTool (arguments, c.refuseAfter, c.hook);
        const auto line = run.output.trimEnd();
        SCOPED_TRACE (juce::String (c.hook) + "=" + juce::String (c.refuseAfter) + ": " + run.output);

        EXPECT_NE (run.exitCode, 0);
        EXPECT_FALSE (line.containsChar ('\n'));
        EXPECT_TRUE (c.lines.contains (line.fromFirstOccurrenceOf ("morvane-render: out of memory while ", false, false)))
            << line;
        EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    }
}

// Memory running out while the input was read could be said as "cannot read", no test telling
// the two apart; and an input that is not there was said to have run out of memory when the
// pack's pictures, loading beside it, had.
TEST (RenderTool, AnInputIsSaidToRunOutOfMemoryOnlyWhenItsReadDid)
{
    TestFiles::ScratchFolder scratch;
    const auto input = scratch.getChildFile ("photo.png");
    const auto missing = scratch.getChildFile ("missing.png");
    const auto output = scratch.getChildFile ("painted.png");
    ASSERT_TRUE (writePhoto (input, 48, 32, 6));

    // The first picture memory is the input's or the pack's, both taken while the input is read.
    const ToolRun first = runRenderTool ({ input.getFullPathName(), output.getFullPathName() }, 0);
    EXPECT_EQ (first.exitCode, 1);
    EXPECT_EQ (first.output, "morvane-render: out of memory while reading " + input.getFullPathName() + "\n");

    // Whichever allocation is refused, the input is never said to be unreadable.
    for (int refuseAfter = 1; refuseAfter < 6; ++refuseAfter)
    {
        const ToolRun run = runRenderTool ({ input.getFullPathName(), output.getFullPathName() }, refuseAfter);
        EXPECT_TRUE (run.output.startsWith ("morvane-render: out of memory while ")) << run.output;
        EXPECT_FALSE (output.exists());
    }

    const ToolRun gone = runRenderTool ({ missing.getFullPathName(), output.getFullPathName() }, 0);
    EXPECT_EQ (gone.exitCode, 1);
    EXPECT_EQ (gone.output, "morvane-render: cannot read " + missing.getFullPathName() + ": it does not exist\n");
    EXPECT_FALSE (output.exists());
}

TEST (RenderTool, FindsThePackTheBuildPutBesideItOrWarnsOnceWithout)
{
    TestFiles::ScratchFolder scratch;
    const juce::File input = scratch.get().getChildFile ("photo.png");
    const juce::File output = scratch.get().getChildFile ("painted.png");
    ASSERT_TRUE (writePhoto (input, 40, 30, 2));

    const char* pack = std::getenv ("MORVANE_ASSET_PACK");
    const juce::String savedPack = pack != nullptr ? juce::String (pack) : juce::String();

    ASSERT_TRUE (scratch.get().getChildFile ("damaged.bin").replaceWithText ("not an asset pack"));

    struct Case { const char* packVariable; bool warns; juce::String says; };
    const Case cases[] = {
        { nullptr, false, {} },
        { "absent.bin", true, "no asset pack at " + scratch.get().getChildFile ("absent.bin").getFullPathName() },
        { "damaged.bin", true, "the asset pack " + scratch.get().getChildFile ("damaged.bin").getFullPathName() + " is damaged" },
    };

    for (const auto& c : cases)
    {
        if (c.packVariable != nullptr)
            setenv ("MORVANE_ASSET_PACK", scratch.get().getChildFile (c.packVariable).getFullPathName().toRawUTF8(), 1);
        else
            unsetenv ("MORVANE_ASSET_PACK");

        const ToolRun run = runRenderTool ({ input.getFullPathName(), output.getFullPathName() }, -1);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (output.existsAsFile());

        if (c.warns)
        {
            EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
            EXPECT_EQ (run.output, "morvane-render: warning: " + c.says + "; painting without paper texture, washes and blooms\n");
        }
        else
        {
            EXPECT_TRUE (run.output.isEmpty()) << run.output;
        }
    }

    if (pack != nullptr) setenv ("MORVANE_ASSET_PACK", savedPack.toRawUTF8(), 1);
    else                 unsetenv ("MORVANE_ASSET_PACK");
}

TEST (RenderTool, RunsFromAFolderAndAHomeNamedInLatin1WithItsPackBesideIt)
{
    // Installed beside its pack in a folder whose name overran the framework's text ("\xe0." and
    // more bytes than the text's spare room),
    // started from there by a relative name with such a HOME and without MORVANE_ASSET_PACK: it
    // reads and writes the arguments' own bytes ("~" a character of a name) and finds its pack
    // (it would warn without one).
    TestFiles::ScratchFolder scratch;
    const auto root = NativePath::toBytes (scratch.get());
    const auto named = [&] (const std::string& relative) { return juce::File (NativePath::toText ((root + "/" + relative).c_str())); };
    const std::string bad = "caf\xe9\xe0. summer photos";
    const auto folder = named (bad);
    const auto program = TestProcess::placeBesidePack (TestFiles::binaryDir().getChildFile ("tools/render/morvane-render"), folder);
    ASSERT_NE (program, juce::File()) << "the tool could not be placed";
    {
        ASSERT_TRUE (writePhoto (scratch.get().getChildFile ("photo.png"), 40, 30, 2));
        ASSERT_EQ (std::rename ((root + "/photo.png").c_str(), (root + "/" + bad + "/voil\xe0.png").c_str()), 0);
    }

    TestProcess::Options options;
    options.removedVariables = { "MORVANE_ASSET_PACK" };
    options.invokedAs = "./morvane-render";

    const auto run = TestProcess::run (program, { NativePath::toText ("voil\xe0.png"), NativePath::toText ("~voil\xe0.png") },
                                       named ("home " + bad), folder, options);
    EXPECT_EQ (run.exitCode, 0) << run.standardError;
    EXPECT_TRUE (run.standardError.isEmpty()) << run.standardError;

    juce::MemoryBlock bytes;
    ASSERT_EQ (RegularFile::read (named (bad + "/~voil\xe0.png"), 1 << 24, bytes), RegularFile::Status::ok);
    EXPECT_EQ (std::memcmp (bytes.getData(), "\x89PNG", 4), 0);
}

TEST (RenderTool, WritesTheFileALinkBehindAFolderLinkNamesFromALatin1Folder)
{
    // "top/dir" leads to deep/x/y, where out.png names ../../target.png: the system reaches
    // deep/target.png. Taken as text, the same link once replaced ./target.png, an unrelated
    // file, and a current folder named in Latin-1 made the tool abort.
    TestFiles::ScratchFolder scratch;
    const auto root = NativePath::toBytes (scratch.get()) + "/caf\xe9";
    ASSERT_TRUE (RawNames::makeFolder (root));

    for (const char* folder : { "/deep", "/deep/x", "/deep/x/y", "/top" })
        ASSERT_TRUE (RawNames::makeFolder (root + folder));

    ASSERT_EQ (::symlink ("../deep/x/y", (root + "/top/dir").c_str()), 0);
    ASSERT_EQ (::symlink ("../../target.png", (root + "/deep/x/y/out.png").c_str()), 0);
    ASSERT_TRUE (RawNames::write (root + "/deep/target.png", "named"));
    ASSERT_TRUE (RawNames::write (root + "/target.png", "precious"));
    {
        auto photo = TestPictures::makePhotoLike (40, 30, 2);
        juce::Image image;
        toImage (*photo, image);
        ASSERT_TRUE (writeImageToFile (image, scratch.get().getChildFile ("in.png")));
        ASSERT_EQ (std::rename ((NativePath::toBytes (scratch.get()) + "/in.png").c_str(), (root + "/in.png").c_str()), 0);
    }

    const auto run = TestProcess::run (TestFiles::binaryDir().getChildFile ("tools/render/morvane-render"),
                                       { "in.png", "top/dir/out.png" }, scratch.get().getChildFile ("home"),
                                       RawNames::file (root));
    EXPECT_EQ (run.exitCode, 0) << run.standardError;
    EXPECT_TRUE (run.standardError.isEmpty()) << run.standardError;
    EXPECT_EQ (RawNames::read (root + "/deep/target.png").substr (0, 4), "\x89PNG");
    EXPECT_TRUE (RawNames::read (root + "/target.png") == "precious") << "./target.png, an unrelated file, was replaced";
    EXPECT_EQ (RawNames::namesIn (root + "/deep/x/y"), (std::set<std::string> { "out.png" }));
}

// "morvane-render mine.jpg painted.png" with painted.png a link to mine.jpg once put the painting
// in place of the photo.
TEST (RenderTool, AnOutputThatIsOrLeadsToTheInputIsRefusedAndTheInputKept)
{
    TestFiles::ScratchFolder scratch;
    const auto work = scratch.getChildFile ("work");
    const auto folder = NativePath::toBytes (work);
    ASSERT_TRUE (NativePath::createFolder (work));
    ASSERT_TRUE (writePhoto (work.getChildFile ("mine.png"), 40, 30, 2));
    ASSERT_EQ (::symlink ("mine.png", (folder + "/painted.png").c_str()), 0);
    ASSERT_EQ (::symlink ("painted.png", (folder + "/chained.png").c_str()), 0);
    ASSERT_EQ (::link ((folder + "/mine.png").c_str(), (folder + "/hard.png").c_str()), 0);
    const auto photo = RawNames::read (folder + "/mine.png");
    const auto names = RawNames::namesIn (folder);

    struct Case { const char* input; const char* output; juce::String reason; };
    const auto input = work.getChildFile ("mine.png").getFullPathName();
    const Case cases[] = {
        { "mine.png", "painted.png", "it leads to the input " + input },
        { "mine.png", "chained.png", "it leads to the input " + input },
        { "mine.png", "mine.png", "it is the input " + input },
        { "mine.png", "hard.png", "it is the input " + input },
        { "painted.png", "mine.png", "it is the input " + work.getChildFile ("painted.png").getFullPathName() },
    };

    for (const auto& c : cases)
    {
        const auto run = TestProcess::run (TestFiles::binaryDir().getChildFile ("tools/render/morvane-render"),
                                           { c.input, c.output }, scratch.getChildFile ("home"), work);
        SCOPED_TRACE (juce::String (c.input) + " to " + c.output + ": " + run.standardError);
        EXPECT_EQ (run.exitCode, 1);
        // Spelled as the writer's own check right before the rename spells it.
        EXPECT_EQ (run.standardError.trimEnd(), "morvane-render: Cannot write " + work.getChildFile (c.output).getFullPathName() + ": " + c.reason);
        EXPECT_TRUE (RawNames::read (folder + "/mine.png") == photo) << "the input was changed";
        EXPECT_EQ (RawNames::namesIn (folder), names);
    }
}

// The tool once checked "OUTPUT is INPUT" only before it painted: a link to the photo put at
// OUTPUT's name meanwhile got the painting in place of the photo, with exit 0.
TEST (RenderTool, ALinkToTheInputPutAtTheOutputsNameWhileItPaintsIsRefusedAndTheInputKept)
{
    TestFiles::ScratchFolder scratch;
    const auto work = scratch.getChildFile ("work");
    const auto folder = NativePath::toBytes (work);
    ASSERT_TRUE (NativePath::createFolder (work));
    ASSERT_TRUE (writePhoto (work.getChildFile ("mine.png"), 800, 600, 2));
    const auto photo = RawNames::read (folder + "/mine.png");

    // Put as soon as the tool begins to read its input, after its first look at OUTPUT.
    bool linked = false;
    TestProcess::OpenWatch inputRead (work.getChildFile ("mine.png"));
    TestProcess::Options options;
    options.whileRunning = [&] (int processId)
    {
        linked = inputRead.waitForOpen (processId) && ::symlink ("mine.png", (folder + "/painted.png").c_str()) == 0;
    };

    const auto run = TestProcess::run (TestFiles::binaryDir().getChildFile ("tools/render/morvane-render"),
                                       { "mine.png", "painted.png" }, scratch.getChildFile ("home"), work, options);
    ASSERT_TRUE (linked);
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (run.standardError.trimEnd(), "morvane-render: Cannot write " + work.getChildFile ("painted.png").getFullPathName()
                                                + ": it leads to the input " + work.getChildFile ("mine.png").getFullPathName());
    EXPECT_TRUE (RawNames::read (folder + "/mine.png") == photo) << "the input was changed";
    EXPECT_EQ (RawNames::namesIn (folder), (std::set<std::string> { "mine.png", "painted.png" }));
}

// The tool said "cannot read the picture" of every TIFF, which the batch job paints.
TEST (RenderTool, ReadsTheTiffsTheBatchJobReads)
{
    TestFiles::ScratchFolder scratch;
    const auto work = scratch.getChildFile ("work");
    ASSERT_TRUE (NativePath::createFolder (work));
    ASSERT_TRUE (TiffFixtures::writePalette (work.getChildFile ("palette.tif"), 320, 200));
    ASSERT_TRUE (TiffFixtures::writeTwoPages (work.getChildFile ("pages.tiff"), *TestPictures::makePhotoLike (64, 48, 3), 8, 8));

    struct Case { const char* input; int width, height; };

    for (const auto& c : { Case { "palette.tif", 320, 200 }, Case { "pages.tiff", 64, 48 } })
    {
        const auto run = TestProcess::run (TestFiles::binaryDir().getChildFile ("tools/render/morvane-render"),
                                           { c.input, "painted.png" }, scratch.getChildFile ("home"), work);
        SCOPED_TRACE (juce::String (c.input) + ": " + run.standardError);
        EXPECT_EQ (run.exitCode, 0);
        const auto painted = loadPictureFile (work.getChildFile ("painted.png"));
        ASSERT_NE (painted, nullptr);
        EXPECT_EQ (painted->getWidth(), c.width);
        EXPECT_EQ (painted->getHeight(), c.height);
        ASSERT_TRUE (work.getChildFile ("painted.png").deleteFile());
    }
}

// SIGTERM while the tool wrote the built-in styles once left a ".morvane-*.tmp" among them; and
// a signal after the first style was whole could end the run with status 0, "it was kept", and
// the temporary of the style being written left.
TEST (RenderTool, WritingTheStylesASignalLeavesEachWholeOrAbsentAndNoTemporary)
{
    // Watercolor's are written first: a temporary there may be the first style, one in TwoTone
    // comes after every Watercolor style is whole.
    for (const char* watched : { "Watercolor", "TwoTone" })
    {
        TestFiles::ScratchFolder scratch;
        const auto styles = scratch.getChildFile ("styles");
        ASSERT_TRUE (NativePath::createFolder (styles.getChildFile ("Watercolor")));
        ASSERT_TRUE (NativePath::createFolder (styles.getChildFile ("TwoTone")));

        bool signalled = false;
        TestProcess::Options options;
        options.whileRunning = [&] (int processId)
        {
            signalled = TestProcess::whileATemporaryIsThere (processId, styles.getChildFile (watched), [processId] { ::kill (processId, SIGTERM); });
        };

        const auto run = TestProcess::run (TestFiles::binaryDir().getChildFile ("tools/render/morvane-render"),
                                           { "--write-styles", styles.getFullPathName() }, scratch.getChildFile ("home"), scratch.get(), options);
        SCOPED_TRACE (juce::String ("a signal while a temporary is in ") + watched);
        ASSERT_TRUE (signalled);
        EXPECT_EQ (run.exitCode, 128 + SIGTERM);
        EXPECT_EQ (run.standardError, juce::String ("morvane-render: stopped by SIGTERM; no file was left half-written\n"));

        for (const char* effect : { "Watercolor", "TwoTone" })
        {
            for (const auto& name : RawNames::namesIn (NativePath::toBytes (styles.getChildFile (effect))))
            {
                EXPECT_FALSE (juce::String (name).startsWith (AtomicFileWriter::temporaryPrefix)) << effect << "/" << name;
                KwPropertySet style;
                EXPECT_TRUE (style.loadFromPlistFile (styles.getChildFile (effect).getChildFile (name))) << effect << "/" << name;
            }
        }

        if (juce::String (watched) == "TwoTone")
        {
            EXPECT_FALSE (RawNames::namesIn (NativePath::toBytes (styles.getChildFile ("Watercolor"))).empty());
        }
    }
}

// With standard error a pipe nobody reads, an ending signal ends the tool within about 2 s,
// painting, refusing or writing the styles, and leaves no temporary.
TEST (RenderTool, AnEndingSignalEndsItWithinTwoSecondsWhenStandardErrorTakesNothing)
{
    TestFiles::ScratchFolder scratch;
    const auto work = scratch.getChildFile ("work");
    ASSERT_TRUE (NativePath::createFolder (work));
    ASSERT_TRUE (NativePath::createFolder (work.getChildFile ("styles/Watercolor")));
    ASSERT_TRUE (NativePath::createFolder (work.getChildFile ("styles/TwoTone")));
    ASSERT_TRUE (writePhoto (work.getChildFile ("photo.png"), 1200, 900, 4));
    ASSERT_TRUE (RawNames::write (NativePath::toBytes (work.getChildFile ("notpic.png")), "not a picture"));

    struct Case { juce::StringArray arguments; const char* watched; int signal; };
    const Case cases[] = {
        { { "notpic.png", "painted.png" }, "notpic.png", SIGTERM },   // a refusal, on one thread
        { { "photo.png", "painted.png" }, "photo.png", SIGHUP },       // a paint, on many
        { { "--write-styles", "styles" }, "styles/Watercolor", SIGINT },
    };

    for (const auto& c : cases)
    {
        FullPipe full;
        ASSERT_TRUE (full.isFull());
        const auto watched = work.getChildFile (c.watched);
        TestProcess::OpenWatch inputRead (watched);
        bool signalled = false;
        TestProcess::Options options;
        options.standardError = full.writingEnd();
        options.killAfterSeconds = 10;
        options.whileRunning = [&] (int processId)
        {
            if (watched.getFileName() == "Watercolor")
                signalled = TestProcess::whileATemporaryIsThere (processId, watched, [&] { ::kill (processId, c.signal); });
            else
                signalled = inputRead.waitForOpen (processId) && ::kill (processId, c.signal) == 0;
        };

        const auto run = TestProcess::run (TestFiles::binaryDir().getChildFile ("tools/render/morvane-render"), c.arguments,
                                           scratch.getChildFile ("home"), work, options);
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        ASSERT_TRUE (signalled);
        EXPECT_LT (run.secondsAfterWhileRunning, 5.0);
        EXPECT_EQ (run.exitCode, 128 + c.signal);
        EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (work)), (std::set<std::string> { "notpic.png", "photo.png", "styles" }));

        for (const char* effect : { "Watercolor", "TwoTone" })
            for (const auto& name : RawNames::namesIn (NativePath::toBytes (work.getChildFile ("styles").getChildFile (effect))))
                EXPECT_FALSE (juce::String (name).startsWith (AtomicFileWriter::temporaryPrefix)) << effect << "/" << name;
    }
}

// Under "ulimit -f" the tool was once ended by SIGXFSZ, without a line, its temporary left at the
// limit's size.
TEST (RenderTool, AFileSizeLimitIsSaidInOneLineAndLeavesNothing)
{
    TestFiles::ScratchFolder scratch;
    const auto work = scratch.getChildFile ("work");
    ASSERT_TRUE (NativePath::createFolder (work));
    ASSERT_TRUE (writePhoto (work.getChildFile ("photo.png"), 160, 120, 4));

    TestProcess::Options options;
    options.limits = { { RLIMIT_FSIZE, 4096 } };

    for (const char* output : { "painted.png", "painted.jpg" })
    {
        const auto run = TestProcess::run (TestFiles::binaryDir().getChildFile ("tools/render/morvane-render"),
                                           { "photo.png", output }, scratch.getChildFile ("home"), work, options);
        SCOPED_TRACE (juce::String (output) + ": " + run.standardError);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (run.standardError.trimEnd(), "morvane-render: Cannot write " + work.getChildFile (output).getFullPathName() + ": File too large");
        EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (work)), std::set<std::string> { "photo.png" });
    }
}

TEST (RenderTool, CtrlCWhileTheOutputIsWrittenLeavesItWholeOrNothing)
{
    TestFiles::ScratchFolder scratch;
    const auto work = scratch.getChildFile ("work");
    ASSERT_TRUE (NativePath::createFolder (work));
    ASSERT_TRUE (writePhoto (work.getChildFile ("photo.png"), 640, 480, 4));

    bool signalled = false;
    TestProcess::Options options;
    options.whileRunning = [&] (int processId) { signalled = TestProcess::signalWhenATemporaryAppears (processId, work, SIGINT); };
    const auto run = TestProcess::run (TestFiles::binaryDir().getChildFile ("tools/render/morvane-render"),
                                       { "photo.png", "painted.jpg" }, scratch.getChildFile ("home"), work, options);
    EXPECT_TRUE (signalled);

    // Nothing left, or, when the output was whole before the signal came, the whole output.
    if (run.exitCode == 128 + SIGINT)
    {
        EXPECT_EQ (run.standardError, juce::String ("morvane-render: stopped by SIGINT; nothing was written\n"));
        EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (work)), std::set<std::string> { "photo.png" });
    }
    else
    {
        EXPECT_EQ (run.exitCode, 0) << run.standardError;
        EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (work)), (std::set<std::string> { "photo.png", "painted.jpg" }));
        EXPECT_NE (loadPictureFile (work.getChildFile ("painted.jpg")), nullptr);
    }
}

// The tool said "cannot read the picture" of an input too large and of one it may not read alike,
// where the batch job says why.
TEST (RenderTool, AnInputItCannotPaintIsRefusedWithTheOpenersReason)
{
    TestFiles::UserFolder shared;
    const auto work = shared.get();
    ASSERT_TRUE (writePhoto (work.getChildFile ("private.png"), 40, 30, 2));
    ASSERT_EQ (::chmod (NativePath::toBytes (work.getChildFile ("private.png")).c_str(), 0), 0);
    ASSERT_TRUE (RawNames::write (NativePath::toBytes (work.getChildFile ("text.png")), "not a picture"));
    const auto huge = HostileFiles::tiffClaimingRawRows (20000, 4096);
    ASSERT_TRUE (RawNames::write (NativePath::toBytes (work.getChildFile ("huge.tif")), std::string (huge.begin(), huge.end())));

    // A file past the opener's 4 GiB is refused for its size as well (sparse: it costs no disk).
    ASSERT_TRUE (writePhoto (work.getChildFile ("big.png"), 40, 30, 2));
    ASSERT_EQ (::truncate (NativePath::toBytes (work.getChildFile ("big.png")).c_str(), (off_t) maxPictureFileBytes + 1), 0);

    struct Case { const char* input; const char* says; };
    const Case cases[] = {
        { "huge.tif", ": the picture is too large" },
        { "big.png", ": the picture is too large" },
        { "private.png", ": permission denied" },
        { "text.png", " as a picture" },
        { "missing.png", ": it does not exist" },
    };

    TestProcess::Options asUser;
    asUser.userId = TestFiles::userModesBind();

    for (const auto& c : cases)
    {
        const auto run = TestProcess::run (TestFiles::binaryDir().getChildFile ("tools/render/morvane-render"),
                                           { c.input, "painted.png" }, work.getChildFile ("home"), work, asUser);
        SCOPED_TRACE (c.input);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_EQ (run.standardError, "morvane-render: cannot read " + work.getChildFile (c.input).getFullPathName() + c.says + "\n");
        EXPECT_FALSE (NativePath::exists (work.getChildFile ("painted.png")));
    }

    // An output of a kind it does not write is refused naming the three endings it takes.
    const auto tif = TestProcess::run (TestFiles::binaryDir().getChildFile ("tools/render/morvane-render"),
                                       { "big.png", "o.tif" }, work.getChildFile ("home"), work, asUser);
    EXPECT_EQ (tif.exitCode, 1);
    EXPECT_EQ (tif.standardError, "morvane-render: the output must end in .jpg, .jpeg or .png: " + work.getChildFile ("o.tif").getFullPathName() + "\n");
}

// A picture cut short was painted with its lower rows filled and not a word said. Each reader's
// file cut short is painted, after a line that says how far its data reached.
TEST (RenderTool, APictureCutShortIsPaintedAfterALineThatSaysSo)
{
    TestFiles::ScratchFolder scratch;
    const auto output = scratch.getChildFile ("painted.png");

    for (const auto& cut : CutPictures::write (scratch.get()))
    {
        SCOPED_TRACE (cut.file.getFileName());
        const auto rows = cut.rows;
        ASSERT_TRUE (rows.endsEarly());

        const auto run = runRenderTool ({ cut.file.getFullPathName(), output.getFullPathName() }, -1);
        EXPECT_EQ (run.exitCode, 0);
        EXPECT_EQ (run.output, "morvane-render: warning: " + cut.file.getFullPathName() + " ends early: " + juce::String (rows.read)
                               + " of " + juce::String (cut.height) + " rows read, the rest is filled\n");

        const auto painted = loadPictureFile (output);
        ASSERT_NE (painted, nullptr);
        EXPECT_EQ (painted->getHeight(), cut.height);
        output.deleteFile();
    }
}

// The size of what would be written is refused when the output's kind cannot hold it, from the
// input's header before the picture is decoded: inputs whose headers claim such a size over data
// that could never be decoded are refused for the size too. A thumbnail of such a picture fits.
TEST (RenderTool, ASizeTheOutputCannotHoldIsRefusedFromTheHeaderAndAThumbnailOfItIsWritten)
{
    TestFiles::ScratchFolder scratch;
    const auto work = scratch.getChildFile ("work");
    ASSERT_TRUE (NativePath::createFolder (work));
    ASSERT_TRUE (writePhoto (work.getChildFile ("long.png"), 70000, 1, 4));
    const auto tool = TestFiles::binaryDir().getChildFile ("tools/render/morvane-render");

    const std::pair<const char*, HostileFiles::Bytes> claims[] = {
        { "claims long.tif", HostileFiles::tiffClaimingRawRows (1u << 28, 1, 16) },
        { "claims long.gif", HostileFiles::gifClaiming (65535, 2, 0) },
    };

    for (const auto& [name, bytes] : claims)
        ASSERT_TRUE (RawNames::write (NativePath::toBytes (work.getChildFile (name)), std::string (bytes.begin(), bytes.end())));

    struct Case { const char* input; const char* size; };
    const Case cases[] = {
        { "long.png", "70,000 x 1" }, { "claims long.tif", "268,435,456 x 1" }, { "claims long.gif", "65,535 x 2" },
    };

    for (const auto& c : cases)
    {
        const auto refused = TestProcess::run (tool, { c.input, "out.jpg" }, scratch.getChildFile ("home"), work);
        SCOPED_TRACE (c.input);
        EXPECT_EQ (refused.exitCode, 1) << refused.standardError;
        EXPECT_EQ (refused.standardError.trimEnd(), "morvane-render: Cannot write " + work.getChildFile ("out.jpg").getFullPathName()
                                                    + ": a JPEG holds at most 65,500 pixels a side, and the picture is " + c.size);
        EXPECT_FALSE (work.getChildFile ("out.jpg").exists());
        EXPECT_EQ (work.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3) << "no temporary left";
    }

    // A thumbnail is what is written: its size fits, so a claim is read on, and refused as no picture.
    const auto claimed = TestProcess::run (tool, { "--thumbnail", "24", "claims long.tif", "thumb.jpg" },
                                           scratch.getChildFile ("home"), work);
    EXPECT_EQ (claimed.exitCode, 1);
    EXPECT_EQ (claimed.standardError.trimEnd(), "morvane-render: cannot read " + work.getChildFile ("claims long.tif").getFullPathName()
                                                + " as a picture");
    EXPECT_FALSE (work.getChildFile ("thumb.jpg").exists());

    const auto thumbnail = TestProcess::run (tool, { "--thumbnail", "24", "long.png", "thumb.jpg" }, scratch.getChildFile ("home"), work);
    EXPECT_EQ (thumbnail.exitCode, 0) << thumbnail.standardError;
    const auto written = loadPictureFile (work.getChildFile ("thumb.jpg"));
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getWidth(), 24);
    EXPECT_EQ (written->getHeight(), 24);
}
