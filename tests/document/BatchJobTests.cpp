#include "DocumentFixtures.h"
#include "document/BatchJob.h"
#include "document/EffectCatalogue.h"
#include "document/FreshProject.h"
#include "document/FullResolutionRender.h"
#include "document/PictureDocument.h"
#include "document/PictureSaver.h"
#include "imaging/formats/FinishedRowsSource.h"
#include "platform/AppFolders.h"
#include "imaging/pixels/PixelLimits.h"
#include "document/PictureOpener.h"
#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/TiffPictureFile.h"
#include "support/AddressSpaceLimit.h"
#include "support/HostileFiles.h"
#include "support/CutPictures.h"
#include "support/ExifFixtures.h"
#include "support/FullPipe.h"
#include "support/PictureFileWalkers.h"
#include "support/PngFixtures.h"
#include "support/SavedMetadata.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"
#include "support/TestProcess.h"
#include "support/TiffFixtures.h"
#include "imaging/pixels/ParallelRows.h"
#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"
#include "platform/OutputSignals.h"
#include "platform/RegularFile.h"
#include "support/RawNames.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <tuple>

using namespace DocumentFixtures;

// The "-r" batch job as a user runs it: the program, a fresh HOME, no display.

namespace
{
    /** True when the program (built as these tests are) runs under a sanitizer. */
    constexpr bool programUnderSanitizer = AddressSpaceLimit::underSanitizer;

    class BatchJobProcess : public ::testing::Test
    {
    protected:
        TestFiles::ScratchFolder scratch;
        juce::File work = scratch.getChildFile ("work");
        juce::File home = scratch.getChildFile ("home");

        void SetUp() override { work.createDirectory(); }

        TestProcess::Result morvane (const juce::StringArray& arguments, const TestProcess::Options& options = {})
        {
            const auto program = TestFiles::binaryDir().getChildFile ("morvane");
            if (! program.existsAsFile())
                throw TestFiles::MissingFixture ("the program is not built: " + program.getFullPathName().toStdString());
            return TestProcess::run (program, arguments, home, work, options);
        }

        /** A job: the input, the output (in the working folder) and the arguments. */
        struct Job { juce::String input, output; juce::StringArray arguments; };

        /** Runs each job and checks that it wrote its output at the input's size. */
        void expectEachWritten (const std::vector<Job>& jobs)
        {
            for (const auto& c : jobs)
            {
                const auto run = morvane (c.arguments);
                EXPECT_EQ (run.exitCode, 0) << c.arguments.joinIntoString (" ") << ": " << run.standardError;

                const auto input = PictureOpener::open (work.getChildFile (c.input));
                const auto output = PictureOpener::open (work.getChildFile (c.output));
                ASSERT_NE (input.fullSize, nullptr) << c.input;
                ASSERT_NE (output.fullSize, nullptr) << c.output;
                EXPECT_EQ (output.fullSize->getWidth(), input.fullSize->getWidth()) << c.output;
                EXPECT_EQ (output.fullSize->getHeight(), input.fullSize->getHeight()) << c.output;
            }
        }

        /** The job keeps its pictures in memory: nothing of it is in the cache folder. */
        bool cacheIsEmpty() const
        {
            const auto cache = home.getChildFile (".cache/Morvane");
            return ! cache.exists() || cache.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0;
        }

        /** The files in the working folder, hidden ones included. */
        juce::StringArray workFiles() const
        {
            juce::StringArray names;
            for (const auto& f : work.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                names.add (f.getFileName());
            names.sort (true);
            return names;
        }
    };
}

TEST_F (BatchJobProcess, PaintsAnExifJpegUprightWithItsResolutionAndMarkers)
{
    ASSERT_TRUE (writeJpeg (*quadrants (64, 32), jpegMarkers (exifPayload (6, 300, 300)), work.getChildFile ("in.jpg")));

    const auto run = morvane ({ "-r", "in.jpg,out.jpg" });
    EXPECT_EQ (run.exitCode, 0) << run.standardError;
    EXPECT_EQ (run.standardError.trim(), "morvane: wrote " + work.getChildFile ("out.jpg").getFullPathName());
    EXPECT_TRUE (cacheIsEmpty());

    const auto opened = PictureOpener::open (work.getChildFile ("out.jpg"));
    ASSERT_NE (opened.fullSize, nullptr);
    EXPECT_EQ (opened.fullSize->getWidth(), 32) << "upright: the quarter turn is in the pixels";
    EXPECT_EQ (opened.fullSize->getHeight(), 64);
    EXPECT_EQ (opened.dpiX, 300.0f);
    EXPECT_EQ (opened.dpiY, 300.0f);

    const auto segments = PictureFileWalkers::readJpegSegments (PictureFileWalkers::load (work.getChildFile ("out.jpg")));
    const auto exif = std::find_if (segments.begin(), segments.end(), [] (const auto& s) { return s.marker == 0xe1; });
    ASSERT_NE (exif, segments.end());
    EXPECT_EQ (ExifOrientation::readFromPayload (exif->payload.data(), exif->payload.size()), 1);
    EXPECT_EQ (std::count_if (segments.begin(), segments.end(), [] (const auto& s) { return s.marker == 0xfe; }), 1);
}

// The reader keeps a bounded number of markers; an Exif block past them was once skipped with the
// comments, so the photo painted on its side and its Exif was lost.
TEST_F (BatchJobProcess, AnExifBlockAfterThousandsOfCommentsStillTurnsThePhotoUpright)
{
    juce::NamedValueSet properties;
    int k = 0;

    for (; k < 4096; ++k)
    {
        properties.set (JpegMarkers::codeKey (k + 1), 0xfe);
        properties.set (JpegMarkers::dataKey (k + 1), JpegMarkers::payloadValue ("", 0));
    }

    const auto exif = exifPayload (6, 300, 300);
    properties.set (JpegMarkers::codeKey (++k), 0xe1);
    properties.set (JpegMarkers::dataKey (k), JpegMarkers::payloadValue (exif.data(), exif.size()));
    properties.set ("markerCount", k);
    ASSERT_TRUE (writeJpeg (*quadrants (600, 400), properties, work.getChildFile ("in.jpg")));

    const auto run = morvane ({ "-r", "in.jpg,out.jpg" });
    ASSERT_EQ (run.exitCode, 0) << run.standardError;

    const auto opened = PictureOpener::open (work.getChildFile ("out.jpg"));
    ASSERT_NE (opened.fullSize, nullptr);
    EXPECT_EQ (opened.fullSize->getWidth(), 400) << "upright: the quarter turn is in the pixels";
    EXPECT_EQ (opened.fullSize->getHeight(), 600);
    EXPECT_EQ (opened.dpiX, 300.0f) << "the Exif block's resolution";

    const auto segments = PictureFileWalkers::readJpegSegments (PictureFileWalkers::load (work.getChildFile ("out.jpg")));
    const auto written = std::find_if (segments.begin(), segments.end(), [] (const auto& s) { return s.marker == 0xe1; });
    ASSERT_NE (written, segments.end()) << "the Exif block is kept";
    EXPECT_EQ (ExifOrientation::readFromPayload (written->payload.data(), written->payload.size()), 1);
}

TEST_F (BatchJobProcess, EveryOutputKeepsThePhotosProfileAndItsExifSaysThePaintedPicture)
{
    const Bytes photoThumbnail { 0xff, 0xd8, 'p', 'h', 'o', 't', 'o', 0xff, 0xd9 };
    const auto profile = ExifFixtures::rgbProfile();
    const juce::MemoryBlock profileBlock (profile.data(), profile.size());
    ASSERT_TRUE (writeJpeg (*quadrants (64, 32), ExifFixtures::photoMarkers (ExifFixtures::cameraExif (6000, 4000, photoThumbnail), profile, "<x/>"),
                            work.getChildFile ("in.jpg")));

    for (const auto* output : { "out.png", "out.tif", "out.jpg" })
    {
        const auto run = morvane ({ "-r", juce::String ("in.jpg,") + output });
        ASSERT_EQ (run.exitCode, 0) << output << ": " << run.standardError;
    }

    const auto png = SavedMetadata::readPng (work.getChildFile ("out.png"));
    EXPECT_EQ (png.icc, profileBlock);
    EXPECT_EQ (ExifFixtures::readExif (png.exif, false).pixelX, 64u);

    const auto tiff = SavedMetadata::readTiff (work.getChildFile ("out.tif"));
    EXPECT_EQ (tiff.icc, profileBlock);
    EXPECT_EQ (tiff.pixelX, 64u);
    EXPECT_EQ (tiff.xmp, "<x/>");

    const auto pillow = SavedMetadata::readWithPillow (work.getChildFile ("out.tif"));
    ASSERT_TRUE (pillow.read) << pillow.error;
    EXPECT_EQ (pillow.icc, profileBlock);

    // The JPEG keeps the profile's chunks; its Exif thumbnail is the painting's or none.
    const auto segments = PictureFileWalkers::readJpegSegments (PictureFileWalkers::load (work.getChildFile ("out.jpg")));
    const auto exif = std::find_if (segments.begin(), segments.end(), [] (const auto& s) { return s.marker == 0xe1; });
    ASSERT_NE (exif, segments.end());
    const auto summary = ExifFixtures::readExif (juce::MemoryBlock (exif->payload.data(), exif->payload.size()));
    EXPECT_EQ (summary.pixelX, 64u);
    EXPECT_EQ (summary.pixelY, 32u);
    EXPECT_NE (summary.thumbnail, photoThumbnail);
    EXPECT_EQ (std::count_if (segments.begin(), segments.end(), [] (const auto& s) { return s.marker == 0xe2; }), 2);
}

TEST_F (BatchJobProcess, QuotedPairAndEveryInputKindWriteTheirOutput)
{
    ASSERT_TRUE (writeCmykJpeg (work.getChildFile ("cmyk.jpg"), 24, 16));
    ASSERT_TRUE (writeTiff (work.getChildFile ("lzw16.tif"), 40, 20, { 16, true, true, 300.0f }));
    ASSERT_TRUE (TiffFixtures::writePalette (work.getChildFile ("palette.tif"), 30, 20));

    struct Png { const char* name; int colourType, bitDepth; bool transparency; };
    const Png pngs[] = { { "rgb16.png", 2, 16, false }, { "palette.png", 3, 8, true }, { "grey.png", 0, 8, false } };

    for (const auto& png : pngs)
    {
        PngFixtures::Kind kind;
        kind.colourType = png.colourType;
        kind.bitDepth = png.bitDepth;
        kind.transparency = png.transparency;
        kind.width = 40;
        kind.height = 30;
        const auto bytes = PngFixtures::write (kind);
        ASSERT_TRUE (work.getChildFile (png.name).replaceWithData (bytes.getData(), bytes.getSize()));
    }

    expectEachWritten ({
        { "cmyk.jpg", "cmyk-out.png", { "-r", "cmyk.jpg,cmyk-out.png" } },
        { "lzw16.tif", "my out.tif", { "-r", "\"lzw16.tif,my out.tif\"" } },
        { "rgb16.png", "rgb16-out.png", { "-r", "rgb16.png,rgb16-out.png" } },
        { "palette.png", "palette-out.png", { "-r", "palette.png,palette-out.png" } },
        { "grey.png", "grey-out.png", { "-r", "grey.png,grey-out.png" } },
        { "palette.tif", "palette-tif-out.png", { "-r", "palette.tif,palette-tif-out.png" } },
    });

    EXPECT_FLOAT_EQ (PictureOpener::open (work.getChildFile ("my out.tif")).dpiX, 300.0f);
    EXPECT_TRUE (cacheIsEmpty());
}

TEST_F (BatchJobProcess, ConformancePicturesWriteTheirOutput)
{
    MORVANE_NEEDS_SHARED_TEST_DATA();

    const juce::File suite[] = { TestFiles::fixture ("pngsuite/basn2c16.png"),    // 16-bit
                                 TestFiles::fixture ("pngsuite/tp1n3p08.png"),    // palette with transparency
                                 TestFiles::fixture ("pngsuite/basn0g08.png"),    // grey
                                 TestFiles::fixture ("tiff/palette-1c-8b.tiff") };
    std::vector<Job> jobs;
    int n = 0;

    for (const auto& f : suite)
    {
        const auto out = "suite" + juce::String (++n) + ".png";
        jobs.push_back ({ f.getFullPathName(), out, { "-r", f.getFullPathName() + "," + out } });
    }

    expectEachWritten (jobs);
}

TEST_F (BatchJobProcess, ATwoPageTiffPaintsItsFirstPage)
{
    // A small first page in uncompressed tiles before a 72 MB page: once refused (exit 2), since
    // the whole file was copied to read the first page.
    ASSERT_TRUE (TiffFixtures::writeTwoPages (work.getChildFile ("pages.tif"), *TestPictures::makePhotoLike (48, 40), 4000, 6000));

    const auto run = morvane ({ "-r", "pages.tif,out.png" });
    EXPECT_EQ (run.exitCode, 0) << run.standardError;
    const auto output = PictureOpener::open (work.getChildFile ("out.png"));
    ASSERT_NE (output.fullSize, nullptr);
    EXPECT_EQ (output.fullSize->getWidth(), 48);
    EXPECT_EQ (output.fullSize->getHeight(), 40);
}

TEST_F (BatchJobProcess, NeverOverwritesAndNumbersAfterAppendingTheExtension)
{
    ASSERT_TRUE (writeJpeg (*quadrants (32, 32), {}, work.getChildFile ("in.jpg")));
    work.getChildFile ("out.jpg").replaceWithText ("mine");
    work.getChildFile ("out (1).jpg").replaceWithText ("mine too");

    const auto run = morvane ({ "-r", "in.jpg,out" });
    EXPECT_EQ (run.exitCode, 0) << run.standardError;
    EXPECT_TRUE (run.standardError.contains ("out (2).jpg"));
    EXPECT_EQ (work.getChildFile ("out.jpg").loadFileAsString(), "mine");
    EXPECT_EQ (work.getChildFile ("out (1).jpg").loadFileAsString(), "mine too");
    EXPECT_NE (PictureOpener::open (work.getChildFile ("out (2).jpg")).fullSize, nullptr);
}

TEST_F (BatchJobProcess, UnreadableInputsExitTwoAndLeaveNothing)
{
    ASSERT_TRUE (writeJpeg (*quadrants (64, 32), {}, work.getChildFile ("good.jpg")));
    const auto good = PictureFileWalkers::load (work.getChildFile ("good.jpg"));
    work.getChildFile ("good.jpg").deleteFile();

    juce::Random random (7);
    Bytes noise (2048);
    for (auto& b : noise)
        b = (std::uint8_t) random.nextInt (256);

    // A header past the pixel cap is refused for its size, and the line says so.
    const std::string asAPicture = " as a picture", tooLarge = ": the picture is too large";
    const std::tuple<const char*, Bytes, std::string> inputs[] = {
        { "empty.jpg", {}, asAPicture },
        { "truncated.jpg", Bytes ((const std::uint8_t*) good.getData(), (const std::uint8_t*) good.getData() + 30), asAPicture },
        { "random.jpg", noise, asAPicture },
        { "text.png", Bytes ({ 'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e' }), asAPicture },
        { "bomb.png", pngBomb(), tooLarge },
        { "bomb.jpg", jpegBomb(), tooLarge },
        { "bomb.tif", tiffBomb(), tooLarge },
        { "small bomb.tif", tiffBomb (4000), asAPicture },     // within the cap, its data too short
    };

    // A file past the opener's 4 GiB is refused for its size too (sparse: it costs no disk).
    const auto huge = work.getChildFile ("huge.jpg");
    ASSERT_TRUE (writeBytes (huge, Bytes ((const std::uint8_t*) good.getData(), (const std::uint8_t*) good.getData() + good.getSize())));
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) maxPictureFileBytes + 1), 0);
    const auto hugeRun = morvane ({ "-r", "huge.jpg,out.png" });
    EXPECT_EQ (hugeRun.exitCode, 2) << hugeRun.standardError;
    EXPECT_EQ (hugeRun.standardError.trim(), "morvane: cannot read " + huge.getFullPathName() + tooLarge);
    huge.deleteFile();

    for (const auto& [name, bytes, why] : inputs)
    {
        ASSERT_TRUE (writeBytes (work.getChildFile (name), bytes));
        const auto run = morvane ({ "-r", juce::String (name) + ",out.png" });
        EXPECT_EQ (run.exitCode, 2) << name << ": " << run.standardError;
        EXPECT_EQ (run.standardError.trim(), "morvane: cannot read " + work.getChildFile (name).getFullPathName() + juce::String (why));
        EXPECT_FALSE (work.getChildFile ("out.png").exists()) << name;
        EXPECT_TRUE (cacheIsEmpty()) << name;
    }

    work.getChildFile ("a folder").createDirectory();
    const auto folder = morvane ({ "-r", "a folder,out.png" });
    EXPECT_EQ (folder.exitCode, 2) << folder.standardError;
    EXPECT_FALSE (work.getChildFile ("out.png").exists());

    // A picture the user may not read is said to be so (root reads everything).
    if (::geteuid() != 0)
    {
        ASSERT_TRUE (writeJpeg (*quadrants (16, 16), {}, work.getChildFile ("private.jpg")));
        ASSERT_EQ (::chmod (work.getChildFile ("private.jpg").getFullPathName().toRawUTF8(), 0), 0);
        const auto denied = morvane ({ "-r", "private.jpg,out.png" });
        EXPECT_EQ (denied.exitCode, 2) << denied.standardError;
        EXPECT_EQ (denied.standardError.trim(), "morvane: cannot read " + work.getChildFile ("private.jpg").getFullPathName()
                                                    + ": permission denied");
        EXPECT_FALSE (work.getChildFile ("out.png").exists());
    }
}

TEST_F (BatchJobProcess, OutputsThatCannotBeWrittenExitThreeAndLeaveNothing)
{
    ASSERT_TRUE (writeJpeg (*quadrants (32, 32), {}, work.getChildFile ("in.jpg")));
    work.getChildFile ("outdir").createDirectory();
    const auto readOnly = work.getChildFile ("readonly");
    readOnly.createDirectory();
    readOnly.setReadOnly (true, false);

    struct Case { const char* output; const char* says; };
    std::vector<Case> cases = {
        { "missing/out.jpg", "No such file or directory" },
        { "outdir", "it is a folder" },
        { "out.bmp", "must end in" },
        { "out.notapng", "must end in" },   // endings that merely end in a known extension
        { "out.xjpg", "must end in" },
        { "out.motif", "must end in" },
        { "", "no output path" },
    };

    // Root writes into read-only folders: only check them for a normal user.
    if (::geteuid() != 0)
        cases.push_back ({ "readonly/out.jpg", "Permission denied" });

    for (const auto& c : cases)
    {
        const juce::String line = juce::String ("in.jpg") + (juce::String (c.output).isEmpty() ? "" : ",") + c.output;
        const auto run = morvane ({ "-r", line });
        EXPECT_EQ (run.exitCode, 3) << line << ": " << run.standardError;
        EXPECT_EQ (run.standardError.trim().indexOfChar ('\n'), -1) << "one line";
        EXPECT_TRUE (run.standardError.contains (c.says)) << run.standardError;
        EXPECT_TRUE (cacheIsEmpty());
    }

    readOnly.setReadOnly (false, false);
    EXPECT_EQ (workFiles(), juce::StringArray ({ "in.jpg", "outdir", "readonly" }));
    EXPECT_EQ (readOnly.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (work.getChildFile ("outdir").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// A log-out, a closed terminal or Ctrl+C the moment the job's temporary appeared once left the
// temporary beside the output, without a line.
TEST_F (BatchJobProcess, AnEndingSignalWhileTheOutputIsWrittenLeavesItWholeOrNothing)
{
    ASSERT_TRUE (writeJpeg (*TestPictures::makePhotoLike (640, 480, 5), {}, work.getChildFile ("in.jpg")));

    // The JPEG is written by its own thread while the last rows are painted; the others after.
    struct Case { int signal; const char* name; const char* output; };
    const Case cases[] = { { SIGTERM, "SIGTERM", "out.jpg" }, { SIGHUP, "SIGHUP", "out.png" }, { SIGINT, "SIGINT", "out.tif" } };

    for (const auto& c : cases)
    {
        bool signalled = false;
        TestProcess::Options options;
        options.whileRunning = [&] (int processId) { signalled = TestProcess::signalWhenATemporaryAppears (processId, work, c.signal); };
        const auto run = morvane ({ "-r", juce::String ("in.jpg,") + c.output }, options);
        SCOPED_TRACE (juce::String (c.name) + " to a job writing " + c.output + ": " + run.standardError);

        EXPECT_TRUE (signalled);
        EXPECT_EQ (run.standardError.trimEnd().indexOfChar ('\n'), -1) << "one line";

        // The usual status and nothing left, or, when the output was whole before the signal
        // came, status 0 and the whole output.
        if (run.exitCode == 128 + c.signal)
        {
            EXPECT_EQ (run.standardError.trimEnd(), "morvane: stopped by " + juce::String (c.name) + "; nothing was written");
            EXPECT_EQ (workFiles().joinIntoString (", "), "in.jpg");
        }
        else
        {
            EXPECT_EQ (run.exitCode, 0);
            EXPECT_EQ (run.standardError.trimEnd(), "morvane: wrote " + work.getChildFile (c.output).getFullPathName());
            EXPECT_EQ (workFiles().joinIntoString (", "), "in.jpg, " + juce::String (c.output));
            EXPECT_NE (PictureOpener::open (work.getChildFile (c.output)).fullSize, nullptr);
            work.getChildFile (c.output).deleteFile();
        }
    }
}

// "morvane -r in.jpg,o/o.png" with o/o.png taken wrote "o (1).png", and SIGTERM the moment it
// appeared said "SIGTERM came once the output was whole; it was kept", naming no file: the line
// was settled only once the save had returned. Here the signal comes inside the rename itself.
TEST (BatchJob, ASignalTheMomentTheOutputIsRenamedSaysTheFreeNameItTook)
{
    TestFiles::ScratchFolder scratch;
    const auto input = scratch.getChildFile ("in.jpg");
    const auto folder = scratch.getChildFile ("o");
    ASSERT_TRUE (writeJpeg (*quadrants (48, 32), {}, input));
    ASSERT_TRUE (folder.createDirectory());

    // The JPEG is written by its own thread while the last rows are painted, the PNG after.
    for (const char* name : { "o.png", "o.jpg" })
    {
        const auto taken = folder.getChildFile (name);
        ASSERT_TRUE (AtomicFileWriter::write (taken, [] (juce::OutputStream& out) { return out.write ("mine", 4); }).wasOk());
        const auto errorPath = NativePath::toBytes (scratch.getChildFile ("stderr"));
        const pid_t child = ::fork();

        if (child == 0)
        {
            const int errorFd = ::open (errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

            if (errorFd < 0 || ::dup2 (errorFd, STDERR_FILENO) < 0)
                ::_exit (20);

            // This process's workers are not in the child: it paints on its one thread.
            ParallelRows::setMaxBands (1);
            OutputSignals::arm ("morvane");
            AtomicFileWriter::insideStepForTests = [] (AtomicFileWriter::StepPoint point)
            {
                if (point == AtomicFileWriter::StepPoint::renamed)
                    ::raise (SIGTERM);
            };

            const auto outcome = BatchJob::run (input.getFullPathName(), taken.getFullPathName());
            OutputSignals::sayLastLine ((outcome.message + "\n").toRawUTF8());
            ::_exit (7);   // the signal did not end the job
        }

        int waitStatus = 0;
        ASSERT_EQ (::waitpid (child, &waitStatus, 0), child);
        const auto written = taken.getSiblingFile (taken.getFileNameWithoutExtension() + " (1)" + taken.getFileExtension());
        SCOPED_TRACE (name);

        EXPECT_TRUE (WIFEXITED (waitStatus) && WEXITSTATUS (waitStatus) == 0) << waitStatus;
        EXPECT_EQ (RawNames::read (errorPath), ("morvane: wrote " + written.getFullPathName() + "\n").toStdString());
        EXPECT_NE (PictureOpener::open (written).fullSize, nullptr);
        EXPECT_EQ (RawNames::read (NativePath::toBytes (taken)), "mine");
    }

    EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (folder)), (std::set<std::string> { "o.png", "o (1).png", "o.jpg", "o (1).jpg" }));
}

// With standard error a pipe nobody reads (a supervisor's full log pipe, a paused terminal), an
// ending signal ends the job within about 2 s: neither the handler's line nor the job's own last
// line holds it.
TEST_F (BatchJobProcess, AnEndingSignalEndsTheJobWithinTwoSecondsWhenStandardErrorTakesNothing)
{
    ASSERT_TRUE (writeJpeg (*TestPictures::makePhotoLike (1200, 900, 8), {}, work.getChildFile ("in.jpg")));
    ASSERT_TRUE (RawNames::write (NativePath::toBytes (work.getChildFile ("notpic.jpg")), "not a picture"));

    // A refusal on one thread (the signal before, during or after its line: the same end), and
    // a paint on many.
    struct Case { const char* input; int signal; };
    const Case cases[] = { { "notpic.jpg", SIGTERM }, { "in.jpg", SIGINT } };

    for (const auto& c : cases)
    {
        FullPipe full;
        ASSERT_TRUE (full.isFull());
        TestProcess::OpenWatch inputRead (work.getChildFile (c.input));
        bool signalled = false;
        TestProcess::Options options;
        options.standardError = full.writingEnd();
        options.killAfterSeconds = 10;
        options.whileRunning = [&] (int processId) { signalled = inputRead.waitForOpen (processId) && ::kill (processId, c.signal) == 0; };

        const auto run = morvane ({ "-r", juce::String (c.input) + ",out.png" }, options);
        SCOPED_TRACE (c.input);
        ASSERT_TRUE (signalled);
        EXPECT_LT (run.secondsAfterWhileRunning, 5.0);

        // Ended by the signal with nothing written, or, the output whole before it came, with 0.
        if (run.exitCode == 0)
        {
            EXPECT_NE (PictureOpener::open (work.getChildFile ("out.png")).fullSize, nullptr);
            work.getChildFile ("out.png").deleteFile();
        }
        else
        {
            EXPECT_EQ (run.exitCode, 128 + c.signal);
        }

        EXPECT_EQ (workFiles().joinIntoString (", "), "in.jpg, notpic.jpg");
    }
}

// "mv o o2" right before the rename, right after it or at the folder's fsync: the picture lands
// in o2/out.png and the line names it there, with or without a link put at the old name.
TEST (BatchJob, TheLineNamesTheFileWhereItsFolderWasMovedAsItWasWritten)
{
    TestFiles::ScratchFolder scratch;
    const auto input = scratch.getChildFile ("in.jpg");
    ASSERT_TRUE (writeJpeg (*quadrants (48, 32), {}, input));
    using Point = AtomicFileWriter::StepPoint;

    struct Case
    {
        Point movedAt;
        const char* name;
        bool linkAtTheOldName = false;
        bool fullStandardError = false;   // a signal once the file has its name, standard error taking nothing
        bool signalAfterTheMove = false;  // said by the handler: the general line, never a path where no file is
    };

    const Case cases[] = {
        { Point::renaming, "out.png" }, { Point::renamed, "out.png" }, { Point::syncingFolder, "out.png" },
        { Point::renaming, "out.jpg" }, { Point::renamed, "out.jpg" }, { Point::syncingFolder, "out.jpg" },
        { Point::renaming, "out.png", true }, { Point::renamed, "out.png", true }, { Point::syncingFolder, "out.png", true },
        { Point::renaming, "out.jpg", true }, { Point::renamed, "out.jpg", true }, { Point::syncingFolder, "out.jpg", true },
        { Point::renamed, "out.png", false, true }, { Point::renamed, "out.jpg", false, true },
        { Point::renaming, "out.png", false, false, true }, { Point::renamed, "out.jpg", true, false, true },
        { Point::syncingFolder, "out.png", true, false, true },
    };

    for (const auto& c : cases)
    {
        const auto folder = scratch.getChildFile ("o"), moved = scratch.getChildFile ("o2");
        ASSERT_TRUE (folder.createDirectory());
        const auto errorPath = NativePath::toBytes (scratch.getChildFile ("stderr"));
        FullPipe full;
        const auto started = std::chrono::steady_clock::now();
        const pid_t child = ::fork();

        if (child == 0)
        {
            const int errorFd = ::open (errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

            if (errorFd < 0 || ::dup2 (c.fullStandardError ? full.writingEnd() : errorFd, STDERR_FILENO) < 0)
                ::_exit (20);

            // This process's workers are not in the child: it paints on its one thread.
            ParallelRows::setMaxBands (1);
            OutputSignals::arm ("morvane");
            AtomicFileWriter::insideStepForTests = [&] (Point point)
            {
                if (point != c.movedAt)
                    return;

                if (! c.fullStandardError
                    && (::rename (NativePath::toBytes (folder).c_str(), NativePath::toBytes (moved).c_str()) != 0
                        || (c.linkAtTheOldName && ::symlink ("o2", NativePath::toBytes (folder).c_str()) != 0)))
                    ::_exit (21);

                if (c.fullStandardError || c.signalAfterTheMove)
                    ::raise (SIGTERM);
            };

            const auto outcome = BatchJob::run (input.getFullPathName(), folder.getChildFile (c.name).getFullPathName());
            OutputSignals::sayLastLine ((outcome.message + "\n").toRawUTF8());
            ::_exit (c.fullStandardError || c.signalAfterTheMove ? 7 : outcome.status);
        }

        int waitStatus = 0;
        ASSERT_EQ (::waitpid (child, &waitStatus, 0), child);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        const auto landed = c.fullStandardError ? folder : moved;
        SCOPED_TRACE (juce::String (c.name) + " moved at point " + juce::String ((int) c.movedAt) + (c.linkAtTheOldName ? ", a link at o" : "")
                      + (c.fullStandardError ? ", a signal, standard error full" : "") + (c.signalAfterTheMove ? ", a signal" : ""));

        EXPECT_TRUE (WIFEXITED (waitStatus) && WEXITSTATUS (waitStatus) == 0) << waitStatus;
        EXPECT_NE (PictureOpener::open (landed.getChildFile (c.name)).fullSize, nullptr);
        EXPECT_EQ (RawNames::namesIn (NativePath::toBytes (landed)), std::set<std::string> { c.name });

        if (c.fullStandardError)
            EXPECT_LT (seconds, 10.0) << "the paint and the signal";
        else if (c.signalAfterTheMove)
            EXPECT_EQ (RawNames::read (errorPath), "morvane: SIGTERM came once the output was whole; it was kept\n");
        else
            EXPECT_EQ (RawNames::read (errorPath), ("morvane: wrote " + moved.getChildFile (c.name).getFullPathName() + "\n").toStdString());

        NativePath::removeFile (folder);
        ASSERT_TRUE (folder.deleteRecursively() || ! folder.exists());
        ASSERT_TRUE (moved.deleteRecursively() || ! moved.exists());
    }
}

// A folder made read-only while the job wrote into it kept the job's ".morvane-*.tmp" (exit 3,
// and a line that named only the output). Made read-only while the temporary is there: the
// temporary cannot go, so the line names it, emptied.
TEST_F (BatchJobProcess, AnOutputFolderMadeReadOnlyUnderTheJobLeavesOnlyANamedEmptyTemporary)
{
    TestFiles::UserFolder shared;
    const auto out = shared.getChildFile ("out");
    const auto outBytes = NativePath::toBytes (out);
    const int user = TestFiles::userModesBind();
    ASSERT_TRUE (out.createDirectory());
    ASSERT_TRUE (user < 0 || ::chown (outBytes.c_str(), (uid_t) user, (gid_t) user) == 0);
    ASSERT_TRUE (writeJpeg (*TestPictures::makePhotoLike (640, 480, 5), {}, shared.getChildFile ("in.jpg")));

    bool madeReadOnly = false;
    TestProcess::Options options;
    options.userId = user;
    options.whileRunning = [&] (int processId)
    {
        madeReadOnly = TestProcess::whileATemporaryIsThere (processId, out, [&] { ::chmod (outBytes.c_str(), 0555); });
    };

    // The stop may land only once the job has renamed its temporary (a busy machine keeps this
    // process waiting meanwhile): that job wrote its file and tells nothing, and it runs again in
    // an emptied folder until one is held with its temporary there.
    TestProcess::Result run;

    for (int attempt = 0; attempt < 20 && ! madeReadOnly; ++attempt)
    {
        for (const auto& name : RawNames::namesIn (outBytes))
            ASSERT_TRUE (NativePath::removeFile (NativePath::child (out, NativePath::toText (name.c_str()))));

        run = TestProcess::run (TestFiles::binaryDir().getChildFile ("morvane"), { "-r", "in.jpg,out/o.png" },
                                shared.getChildFile ("home"), shared.get(), options);
        ::chmod (outBytes.c_str(), 0755);
    }

    ASSERT_TRUE (madeReadOnly);

    const auto names = RawNames::namesIn (outBytes);
    ASSERT_EQ (names.size(), 1u) << run.standardError;
    EXPECT_EQ (run.exitCode, 3);
    EXPECT_EQ (run.standardError, "morvane: Cannot write " + out.getChildFile ("o.png").getFullPathName() + ": Permission denied; the temporary "
                                  + out.getFullPathName() + "/" + *names.begin() + " could not be removed (Permission denied)\n");
    EXPECT_EQ (RawNames::read (outBytes + "/" + *names.begin()), "");
}

// Without its asset pack the job painted without paper texture and said nothing, where the render
// tool warns. A pack that is there but damaged was said not to be there, and a newline in the
// pack's path broke its line in two.
TEST_F (BatchJobProcess, WithoutItsAssetPackItWarnsBeforeTheLineThatNamesTheFile)
{
    ASSERT_TRUE (writeJpeg (*quadrants (48, 32), {}, work.getChildFile ("in.jpg")));
    const auto damaged = scratch.getChildFile ("damaged.bin");
    ASSERT_TRUE (damaged.replaceWithText ("not an asset pack"));
    const auto absentPath = scratch.get().getFullPathName() + "/ab\nse\tn\\t" + NativePath::toText ("\xe0") + ".bin";

    struct Case { juce::String pack, says; };
    const Case cases[] = {
        { absentPath, "no asset pack at " + scratch.get().getFullPathName() + "/ab\\nse\\tn\\\\t\\xe0.bin" },
        { damaged.getFullPathName(), "the asset pack " + damaged.getFullPathName() + " is damaged" },
    };

    for (const auto& c : cases)
    {
        TestProcess::Options options;
        options.environment.set ("MORVANE_ASSET_PACK", c.pack);

        const auto run = morvane ({ "-r", "in.jpg,out.png" }, options);
        EXPECT_EQ (run.exitCode, 0);
        EXPECT_EQ (run.standardError, "morvane: warning: " + c.says + "; painting without paper texture, washes and blooms\n"
                                      + "morvane: wrote " + work.getChildFile ("out.png").getFullPathName() + "\n");
        EXPECT_NE (PictureOpener::open (work.getChildFile ("out.png")).fullSize, nullptr);
        work.getChildFile ("out.png").deleteFile();
    }
}

// A picture cut short was painted with its lower rows filled and only "wrote PATH" said. Each
// reader's file cut short is painted, after a line that says how far its data reached.
TEST_F (BatchJobProcess, APictureCutShortIsPaintedAfterALineThatSaysSo)
{
    for (const auto& cut : CutPictures::write (work))
    {
        SCOPED_TRACE (cut.file.getFileName());
        const auto rows = PictureOpener::open (cut.file).rows;
        ASSERT_TRUE (rows.endsEarly());

        const auto run = morvane ({ "-r", cut.file.getFileName() + ",out.png" });
        EXPECT_EQ (run.exitCode, 0);
        EXPECT_EQ (run.standardError, "morvane: warning: " + cut.file.getFullPathName() + " ends early: " + juce::String (rows.read)
                                      + " of " + juce::String (cut.height) + " rows read, the rest is filled\n"
                                      + "morvane: wrote " + work.getChildFile ("out.png").getFullPathName() + "\n");

        const auto painted = PictureOpener::open (work.getChildFile ("out.png"));
        ASSERT_NE (painted.fullSize, nullptr);
        EXPECT_EQ (painted.fullSize->getHeight(), cut.height);
        work.getChildFile ("out.png").deleteFile();
    }
}

// Under "ulimit -f" only the render tool was run; the job, too, must catch SIGXFSZ.
TEST_F (BatchJobProcess, AFileSizeLimitIsSaidInOneLineAndLeavesNothing)
{
    ASSERT_TRUE (writeJpeg (*TestPictures::makePhotoLike (320, 240, 3), {}, work.getChildFile ("in.jpg")));
    TestProcess::Options options;
    options.limits = { { RLIMIT_FSIZE, 4096 } };

    for (const char* output : { "out.png", "out.jpg", "out.tif" })
    {
        const auto run = morvane ({ "-r", juce::String ("in.jpg,") + output }, options);
        SCOPED_TRACE (juce::String (output) + ": " + run.standardError);
        EXPECT_EQ (run.exitCode, 3);
        EXPECT_EQ (run.standardError.trimEnd(), "morvane: Cannot write " + work.getChildFile (output).getFullPathName() + ": File too large");
        EXPECT_EQ (workFiles().joinIntoString (", "), "in.jpg");
    }
}

// A caller that stopped reading the job's standard error once got status 141 over a whole
// picture (the line "wrote PATH" raised SIGPIPE), and its retry wrote "out (1).png".
TEST_F (BatchJobProcess, AStandardErrorNobodyReadsChangesNoStatus)
{
    ASSERT_TRUE (writeJpeg (*quadrants (48, 32), {}, work.getChildFile ("in.jpg")));
    TestProcess::Options options;
    options.closedStandardError = true;

    const auto run = morvane ({ "-r", "in.jpg,out.png" }, options);
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_EQ (workFiles().joinIntoString (", "), "in.jpg, out.png");
    EXPECT_NE (PictureOpener::open (work.getChildFile ("out.png")).fullSize, nullptr);
}

// The folder was opened only when the write began, seconds into a large photo's run: moved
// while the job painted, it got nothing (exit 3, "No such file or directory").
TEST_F (BatchJobProcess, TheOutputFolderIsHeldFromTheStartAndGetsThePictureWhereverItIsMoved)
{
    ASSERT_TRUE (writeJpeg (*TestPictures::makePhotoLike (1200, 900, 8), {}, work.getChildFile ("in.jpg")));

    for (const char* name : { "out.png", "out.jpg" })
    {
        const auto folder = work.getChildFile ("dirA"), moved = work.getChildFile ("dirB");
        ASSERT_TRUE (folder.createDirectory());

        // Moved as soon as the job begins to read its input: the paint is still to come.
        bool movedWhileRunning = false;
        TestProcess::OpenWatch inputRead (work.getChildFile ("in.jpg"));
        TestProcess::Options options;
        options.whileRunning = [&] (int processId)
        {
            movedWhileRunning = inputRead.waitForOpen (processId)
                                && ::rename (NativePath::toBytes (folder).c_str(), NativePath::toBytes (moved).c_str()) == 0;
        };

        const auto run = morvane ({ "-r", juce::String ("in.jpg,dirA/") + name }, options);
        SCOPED_TRACE (juce::String (name) + ": " + run.standardError);
        ASSERT_TRUE (movedWhileRunning);
        EXPECT_EQ (run.exitCode, 0);
        EXPECT_EQ (run.standardError.trimEnd(), "morvane: wrote " + moved.getChildFile (name).getFullPathName());
        EXPECT_NE (PictureOpener::open (moved.getChildFile (name)).fullSize, nullptr);
        EXPECT_EQ (moved.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "a temporary left";
        ASSERT_TRUE (moved.deleteRecursively());
    }
}

TEST_F (BatchJobProcess, TwelveJobsToOneNameWriteTwelveFilesAndSayWhichEach)
{
    ASSERT_TRUE (writeJpeg (*quadrants (48, 32), {}, work.getChildFile ("in.jpg")));
    work.getChildFile ("out").createDirectory();

    constexpr int jobs = 12;
    std::vector<TestProcess::Result> runs (jobs);
    std::vector<std::thread> threads;

    // Each job has a HOME of its own (the process helper keeps its output there); they share the
    // output folder and name.
    for (int i = 0; i < jobs; ++i)
        threads.emplace_back ([&, i]
        {
            const auto program = TestFiles::binaryDir().getChildFile ("morvane");
            runs[(size_t) i] = TestProcess::run (program, { "-r", "in.jpg,out/same.png" },
                                                 scratch.getChildFile ("home" + juce::String (i)), work);
        });

    for (auto& t : threads)
        t.join();

    juce::StringArray lines;
    for (const auto& run : runs)
    {
        EXPECT_EQ (run.exitCode, 0) << run.standardError;
        lines.addIfNotAlreadyThere (run.standardError.trim());
    }

    EXPECT_EQ (lines.size(), jobs) << lines.joinIntoString ("\n");
    const auto files = work.getChildFile ("out").findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    EXPECT_EQ ((int) files.size(), jobs) << "no temporary or lost picture";

    for (const auto& file : files)
    {
        EXPECT_TRUE (lines.contains ("morvane: wrote " + file.getFullPathName())) << file.getFileName();
        EXPECT_NE (PictureOpener::open (file).fullSize, nullptr) << file.getFileName();
    }
}

TEST_F (BatchJobProcess, OutputNamesAreTakenAsTheyAreAndSaidOnOneLine)
{
    ASSERT_TRUE (writeJpeg (*quadrants (32, 32), {}, work.getChildFile ("in.jpg")));

    // A name of 250 bytes (the temporary's name is short whatever the target's).
    const auto longName = juce::String::repeatedString ("x", 246) + ".png";
    const auto run = morvane ({ "-r", "in.jpg," + longName });
    EXPECT_EQ (run.exitCode, 0) << run.standardError;
    EXPECT_NE (PictureOpener::open (work.getChildFile (longName)).fullSize, nullptr);

    // A taken name of the system's 255 bytes: the numbered name gives way in its stem.
    const auto fullName = juce::String::repeatedString ("y", 251) + ".jpg";
    ASSERT_TRUE (writeBytes (work.getChildFile (fullName), { 'm', 'i', 'n', 'e' }));
    const auto full = morvane ({ "-r", "in.jpg," + fullName });
    EXPECT_EQ (full.exitCode, 0) << full.standardError;
    const auto numbered = work.getChildFile (juce::String::repeatedString ("y", 247) + " (1).jpg");
    EXPECT_EQ (full.standardError.trim(), "morvane: wrote " + numbered.getFullPathName());
    EXPECT_NE (PictureOpener::open (numbered).fullSize, nullptr);
    EXPECT_EQ (work.getChildFile (fullName).loadFileAsString(), "mine");

    // A name holding a newline, a tab and a backslash is written as it is and said escaped.
    const juce::String oddName ("two\nlines\tand\\.png");
    const auto odd = morvane ({ "-r", "in.jpg," + oddName });
    EXPECT_EQ (odd.exitCode, 0) << odd.standardError;
    EXPECT_EQ (odd.standardError, "morvane: wrote " + work.getFullPathName() + "/two\\nlines\\tand\\\\.png\n");
    EXPECT_TRUE (work.getChildFile (oddName).existsAsFile());

    // A trailing separator (or a last part "." or "..") names a folder, whether it exists or not.
    for (const auto* output : { "newdir/", "newdir/.", "existing/" })
    {
        work.getChildFile ("existing").createDirectory();
        const auto folder = morvane ({ "-r", juce::String ("in.jpg,") + output });
        EXPECT_EQ (folder.exitCode, 3) << output << ": " << folder.standardError;
        EXPECT_TRUE (folder.standardError.contains ("it names a folder")) << folder.standardError;
    }

    EXPECT_FALSE (work.getChildFile ("newdir.jpg").exists());
    EXPECT_FALSE (work.getChildFile ("newdir").exists());
    EXPECT_EQ (work.getChildFile ("existing").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (BatchJobProcess, WithoutADisplayTheWindowSaysSoAndEndsWithoutASignal)
{
    // Every line that wants the window: a plain path, no line at all.
    for (const auto& line : { juce::StringArray ({ "missing.jpg" }), juce::StringArray() })
    {
        const auto run = morvane (line);
        EXPECT_EQ (run.exitCode, 1) << line.joinIntoString (" ") << ": " << run.standardError;
        EXPECT_EQ (run.standardError.trim().indexOfChar ('\n'), -1) << run.standardError;
        EXPECT_TRUE (run.standardError.contains ("display")) << run.standardError;
    }

    EXPECT_FALSE (home.getChildFile (".config/QuorbixCommon/CrashDumps").exists()) << "no crash report";
}

TEST_F (BatchJobProcess, AnInputThatIsNotThereOrMayNotBeReachedIsSaidAsSuch)
{
    // These once started the window (or, where one ran, exited 0 saying nothing): an input that
    // does not exist runs no job and, with no window to start here, says so; a link loop and a
    // folder that may not be entered are inputs that cannot be read. Where a window runs the
    // lines are the same (the desktop test checks that).
    ASSERT_TRUE (writeJpeg (*quadrants (16, 16), {}, work.getChildFile ("a,b.jpg")));
    ASSERT_EQ (::symlink ("loop.jpg", work.getChildFile ("loop.jpg").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("nowhere.jpg", work.getChildFile ("dangling.jpg").getFullPathName().toRawUTF8()), 0);

    struct Case { const char* line; const char* input; const char* says; };
    const Case cases[] = {
        { "missing.jpg,out.png", "missing.jpg", "it does not exist" },
        { "a,b.jpg,out.png", "a", "it does not exist" },               // the input ends at the first comma
        { "missing/in.jpg,out.png", "missing/in.jpg", "it does not exist" },
        { "dangling.jpg,out.png", "dangling.jpg", "it does not exist" },
        { "loop.jpg,out.png", "loop.jpg", "too many levels of symbolic links" },
    };

    for (const auto& c : cases)
    {
        const auto run = morvane ({ "-r", c.line });
        EXPECT_EQ (run.exitCode, 2) << c.line << ": " << run.standardError;
        EXPECT_EQ (run.standardError, "morvane: cannot read " + work.getChildFile (c.input).getFullPathName() + ": " + c.says + "\n");
    }

    EXPECT_FALSE (work.getChildFile ("out.png").exists());
    EXPECT_FALSE (home.getChildFile (".config/QuorbixCommon/CrashDumps").exists()) << "no crash report";

    // A picture in a folder the user may not enter; root enters every folder, so as root the
    // program runs as another user, in a folder that user can reach.
    char openName[] = "/tmp/morvane-closed-XXXXXX";
    ASSERT_NE (::mkdtemp (openName), nullptr);
    const juce::File open (openName);
    ::chmod (openName, 0755);
    const auto closed = open.getChildFile ("closed");
    ASSERT_TRUE (closed.createDirectory());
    ASSERT_TRUE (writeJpeg (*quadrants (16, 16), {}, closed.getChildFile ("in.jpg")));
    ASSERT_EQ (::chmod (closed.getFullPathName().toRawUTF8(), 0), 0);

    TestProcess::Options asUser;
    asUser.userId = ::geteuid() == 0 ? 65534 : -1;
    const auto run = TestProcess::run (TestFiles::binaryDir().getChildFile ("morvane"), { "-r", "closed/in.jpg,out.png" },
                                       open.getChildFile ("home"), open, asUser);
    ::chmod (closed.getFullPathName().toRawUTF8(), 0755);

    EXPECT_EQ (run.exitCode, 2) << run.standardError;
    EXPECT_EQ (run.standardError, "morvane: cannot read " + closed.getChildFile ("in.jpg").getFullPathName() + ": permission denied\n");
    EXPECT_FALSE (open.getChildFile ("out.png").exists());
    open.deleteRecursively();
}

//==============================================================================
// The job in this process, where the allocation gate plays a machine without memory.

TEST (BatchJob, MemoryRunningOutAnywhereIsSaidAsSuchAndWritesNothing)
{
    TestFiles::ScratchFolder scratch;
    const auto input = scratch.getChildFile ("in.jpg");
    // Taller than one block of the last pass, so a JPEG is written while rows are still painted.
    ASSERT_TRUE (writeJpeg (*quadrants (40, 600), {}, input));

    // A PNG written whole; a JPEG beside an older file of that name, which stays as it was.
    const auto older = scratch.getChildFile ("old.jpg");
    ASSERT_TRUE (older.replaceWithText ("an older file"));

    // Hidden files (the writer's temporaries) included.
    auto fileCount = [&] { return scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"); };

    for (const auto& [target, written] : { std::pair { "out.png", "out.png" }, std::pair { "old.jpg", "old (1).jpg" } })
    {
        const auto output = scratch.getChildFile (written);
        const int filesBefore = fileCount();

        // Memory runs out after 0, 1, 2, 4 ... pixel allocations, until the job needs no more.
        BatchJob::Outcome outcome;

        for (int allowed = 0; allowed < 100000 && outcome.status != BatchJob::written; allowed = allowed == 0 ? 1 : allowed * 2)
        {
            {
                const PixelLimits::ScopedRefusal noMemory (1000000, allowed);
                outcome = BatchJob::run (input.getFullPathName(), scratch.getChildFile (target).getFullPathName());
            }

            SCOPED_TRACE (juce::String (target) + " after " + juce::String (allowed));

            if (outcome.status != BatchJob::written)
            {
                EXPECT_EQ (outcome.status, BatchJob::outOfMemory) << outcome.message;
                EXPECT_TRUE (outcome.message.startsWith ("morvane: out of memory while ")) << outcome.message;
                EXPECT_EQ (fileCount(), filesBefore) << "nothing written, no temporary left";
            }
        }

        EXPECT_EQ (outcome.status, BatchJob::written) << target;
        EXPECT_EQ (outcome.output, output);
        EXPECT_TRUE (output.existsAsFile());
    }

    EXPECT_EQ (older.loadFileAsString(), "an older file");
}

// Memory running out in a band of a pass (the median's column histograms, on a pool worker)
// once ended the job with "terminate called after throwing an instance of 'std::bad_alloc'"
// (status 134), and the paint-area filter's own set-up said "the picture could not be painted"
// (exit 3). The passes' working memory is refused here one allocation after another, for as
// long as the job asks for more.
TEST (BatchJob, MemoryRunningOutInsideAPassIsSaidAsSuchAndWritesNothing)
{
    TestFiles::ScratchFolder scratch;
    const auto input = scratch.getChildFile ("in.jpg");
    // Large enough for the median to share its rows among the workers.
    ASSERT_TRUE (writeJpeg (*TestPictures::makePhotoLike (320, 240), {}, input));
    const auto output = scratch.getChildFile ("out.png");

    // Hidden files (the writer's temporaries) included.
    auto onlyTheInput = [&] { return scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") == 1; };

    BatchJob::Outcome outcome;
    int refusals = 0;

    for (int allowed = 0; outcome.status != BatchJob::written; ++allowed)
    {
        const int failuresBefore = PixelLimits::failedAllocations();
        {
            const PixelLimits::ScopedScratchRefusal noMemory (1, allowed);
            outcome = BatchJob::run (input.getFullPathName(), output.getFullPathName());
        }

        if (outcome.status == BatchJob::written)
        {
            EXPECT_EQ (PixelLimits::failedAllocations(), failuresBefore) << "after " << allowed;
            break;
        }

        EXPECT_EQ (outcome.status, BatchJob::outOfMemory) << "after " << allowed << ": " << outcome.message;
        EXPECT_EQ (outcome.message, "morvane: out of memory while painting " + input.getFullPathName()) << "after " << allowed;
        EXPECT_TRUE (onlyTheInput()) << "after " << allowed;
        ASSERT_LT (++refusals, 200);
    }

    // The paint-area filter's scratch and at least one band's histograms were refused.
    EXPECT_GE (refusals, 2);
    EXPECT_EQ (outcome.output, output);
    EXPECT_NE (PictureOpener::open (output).fullSize, nullptr);
}

TEST (BatchJob, AJpegEncodedWhileItIsPaintedHasTheBytesOfTheWholePicturesSave)
{
    // The batch job's pieces: a stack told of its finished rows, a JPEG written from them as they
    // come, then the same painted picture saved whole. Transparent pixels are flattened on the way.
    TestFiles::ScratchFolder scratch;
    const bool keptCache = AppFolders::keepsPictureCache();
    AppFolders::setKeepsPictureCache (false);

    const auto input = scratch.getChildFile ("in.tif");
    TiffOptions options;
    options.alpha = true;
    options.resolution = 300.0f;
    // 128 wide: blocks of 256 rows (a narrower picture paints blocks of 32,768 pixels).
    ASSERT_TRUE (writeTiff (input, 128, 600, options));

    PictureDocument document;
    ASSERT_EQ (document.open (input), PictureDocument::OpenStatus::opened);
    LayerManager stack;
    FullResolutionRender::StackOwner owner (stack);
    stack.setCallback (&owner);
    ASSERT_TRUE (FreshProject::start (document, stack, &document));
    EffectCatalogue::randomizeEffect (stack, &document);

    PictureSaver::Settings settings;
    settings.dpiX = document.getDpiX();
    settings.dpiY = 150.0f;
    settings.properties = jpegMarkers (exifPayload (1, 300, 150));

    const auto target = scratch.getChildFile ("out.jpg");
    juce::File streamed;
    std::unique_ptr<PixelRows::OverlappedWrite> overlapped;
    std::vector<int> reports;

    stack.setFinishedRowsListener ([&] (const KwImageRgbaBytes& output, int rows)
    {
        if (overlapped == nullptr)
            overlapped = std::make_unique<PixelRows::OverlappedWrite> (output.getWidth(), output.getHeight(), true,
                [&] (PixelRows::Source& source) { return PictureSaver::saveJpegRowsAsNewFile (source, target, settings, streamed); });

        overlapped->rowsFinished (output, rows);
        reports.push_back (rows);
    });

    auto painted = FullResolutionRender::render (stack, document.getWorkingPicture(), document.getFullSizePicture());
    stack.setFinishedRowsListener ({});
    AppFolders::setKeepsPictureCache (keptCache);

    ASSERT_NE (painted, nullptr);
    ASSERT_NE (overlapped, nullptr);
    EXPECT_EQ (overlapped->getPicture(), painted.get());
    EXPECT_EQ (reports, (std::vector<int> { 256, 512, 600 }));

    const auto streamedResult = overlapped->finish (*painted);
    ASSERT_TRUE (streamedResult.wasOk()) << streamedResult.getErrorMessage();
    EXPECT_EQ (streamed, target);

    // The right half is still translucent here: the saves flatten it onto white.
    EXPECT_LT (painted->getRowPointer (300)[127 * 4], 255);

    juce::File whole;
    ASSERT_TRUE (PictureSaver::saveAsNewFile (*painted, target, settings, whole).wasOk());
    EXPECT_EQ (whole, scratch.getChildFile ("out (1).jpg"));

    juce::MemoryBlock streamedBytes, wholeBytes;
    ASSERT_TRUE (streamed.loadFileAsData (streamedBytes));
    ASSERT_TRUE (whole.loadFileAsData (wholeBytes));
    EXPECT_TRUE (streamedBytes == wholeBytes);

}

TEST (BatchJob, OneLineEscapesWhatWouldBreakIt)
{
    EXPECT_EQ (BatchJob::escapeForOneLine ("plain /path (1).png"), "plain /path (1).png");
    EXPECT_EQ (BatchJob::escapeForOneLine (juce::String ("a\nb\rc\td\\e") + juce::String::charToString (0x1b) + "f"),
               "a\\nb\\rc\\td\\\\e\\x1bf");
    EXPECT_EQ (BatchJob::escapeForOneLine (juce::String::fromUTF8 ("caf\xc3\xa9")), juce::String::fromUTF8 ("caf\xc3\xa9"));
}

TEST_F (BatchJobProcess, HostileAndNonRegularInputsAreRefusedAtOnce)
{
    // A fifo nobody writes, a link to a device that never ends, a folder, and a GIF and TIFFs
    // whose headers claim pictures their data cannot hold: each is refused at once, without
    // blocking and without the memory its claim would take.
    ASSERT_EQ (::mkfifo (work.getChildFile ("fifo.jpg").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (work.getChildFile ("zero.png"), true));
    ASSERT_TRUE (work.getChildFile ("folder.jpg").createDirectory());

    const std::pair<const char*, Bytes> files[] = {
        { "claims.gif", HostileFiles::gifClaiming (16384) },
        { "raw.tif", HostileFiles::tiffClaimingRawRows (16000, 266 * 1024) },
        { "beyond.tif", HostileFiles::tiffStripsBeyondTheEnd (1600, false) },
        { "unknown.tif", HostileFiles::tiffNoiseUnderCompression (12345, 4096) },
    };

    for (const auto& [name, bytes] : files)
        ASSERT_TRUE (writeBytes (work.getChildFile (name), bytes));

    for (const char* name : { "fifo.jpg", "zero.png", "folder.jpg", "claims.gif", "raw.tif", "beyond.tif", "unknown.tif" })
    {
        const auto started = juce::Time::getMillisecondCounter();
        const auto run = morvane ({ "-r", juce::String (name) + ",out.png" });
        const auto elapsed = juce::Time::getMillisecondCounter() - started;
        EXPECT_EQ (run.exitCode, 2) << name << ": " << run.standardError;
        EXPECT_TRUE (run.standardError.startsWith ("morvane: cannot read " + work.getChildFile (name).getFullPathName())) << run.standardError;
        EXPECT_FALSE (work.getChildFile ("out.png").exists()) << name;
        // The whole run, the process's start included: several seconds under the sanitizers on
        // a loaded machine, so bounded only against minutes; the reading itself is timed in
        // process by the readers' own tests.
        EXPECT_LT (elapsed, 60000u) << name;
    }
}

TEST (BatchJob, AnOutputFolderMovedDuringTheJobGetsThePictureWhereItNowIs)
{
    // The folder was once found again by its path at the end: the rename failed (exit 3) and the
    // whole picture stayed behind as a hidden temporary in the moved folder.
    TestFiles::ScratchFolder scratch;
    const auto input = scratch.getChildFile ("in.jpg");
    ASSERT_TRUE (writeJpeg (*TestPictures::makePhotoLike (300, 200), {}, input));
    const auto outFolder = scratch.getChildFile ("out");
    int moves = 0;

    // Renames the output folder once the job has made its temporary there.
    AtomicFileWriter::afterOpeningForTests = [&] (const juce::File& temporary)
    {
        if (temporary.getParentDirectory() == outFolder)
        {
            ASSERT_TRUE (outFolder.moveFileTo (scratch.getChildFile ("moved" + juce::String (++moves))));
        }
    };

    for (const char* name : { "painted.png", "painted.jpg", "painted.tif" })
    {
        ASSERT_TRUE (outFolder.createDirectory());
        const auto outcome = BatchJob::run (input.getFullPathName(), outFolder.getChildFile (name).getFullPathName());
        const auto moved = scratch.getChildFile ("moved" + juce::String (moves));

        EXPECT_EQ (outcome.status, BatchJob::written) << name << ": " << outcome.message;
        EXPECT_EQ (outcome.output, moved.getChildFile (name));
        EXPECT_EQ (outcome.message, "morvane: wrote " + moved.getChildFile (name).getFullPathName());
        EXPECT_NE (PictureOpener::open (moved.getChildFile (name)).fullSize, nullptr) << name;
        EXPECT_EQ (moved.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << name << ": a temporary left";
    }

    // A write that fails after the move leaves nothing in the moved folder either: here the
    // file-size limit stops it (the program catches SIGXFSZ, as this test does).
    struct sigaction catching {}, before {};
    catching.sa_handler = [] (int) {};
    sigemptyset (&catching.sa_mask);
    ASSERT_EQ (::sigaction (SIGXFSZ, &catching, &before), 0);
    rlimit limit {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &limit), 0);
    const auto unlimited = limit;

    for (const char* name : { "big.png", "big.jpg", "big.tif" })
    {
        ASSERT_TRUE (outFolder.createDirectory());
        limit.rlim_cur = 4096;
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limit), 0);
        const auto outcome = BatchJob::run (input.getFullPathName(), outFolder.getChildFile (name).getFullPathName());
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &unlimited), 0);

        const auto moved = scratch.getChildFile ("moved" + juce::String (moves));
        EXPECT_EQ (outcome.status, BatchJob::outputNotWritten) << name << ": " << outcome.message;
        EXPECT_TRUE (outcome.message.endsWith ("File too large")) << outcome.message;
        EXPECT_EQ (moved.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << name << ": a temporary left";
    }

    AtomicFileWriter::afterOpeningForTests = nullptr;
    ::sigaction (SIGXFSZ, &before, nullptr);
    EXPECT_EQ (moves, 6);
    EXPECT_FALSE (outFolder.exists());
}

TEST (BatchJob, MemoryRunningOutWhileEncodingIsSaidAsSuchAndLeavesNothing)
{
    // Running out while a JPEG was encoded once said "could not be encoded" (exit 3); a TIFF
    // encoding that ran out said "while painting".
    if (programUnderSanitizer)
        GTEST_SKIP() << "the sanitizers' own memory does not run under an address-space limit";

    // Each case runs in a fresh process of these tests, whose address space is then held to
    // what it uses once the writer has made its temporary, and a little more: too little to
    // encode a picture of this size (the JPEG encoder's tables and buffers, or one strip of the
    // TIFF).
    const AddressSpaceLimit::OneArenaChildren oneArena;
    TestFiles::ScratchFolder scratch;
    const auto input = scratch.getChildFile ("in.jpg");
    ASSERT_TRUE (writeJpeg (*TestPictures::makePhotoLike (1600, 1200), {}, input));

    const auto limitOnceOpened = [] (std::uint64_t headroom)
    {
        AtomicFileWriter::afterOpeningForTests = [headroom] (const juce::File&) { AddressSpaceLimit::holdTo (headroom); };
    };

    const auto onlyTheInputLeft = [&] { return scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 1; };
    constexpr std::uint64_t jpegHeadroom = 1 << 20, tiffHeadroom = 128 << 10;

    // The encoders: the save fails, the failed allocation is counted, nothing is left.
    for (const auto& [name, headroom] : { std::pair { "saved.jpg", jpegHeadroom }, std::pair { "saved.tif", tiffHeadroom } })
    {
        EXPECT_EXIT (
        {
            limitOnceOpened (headroom);
            auto picture = TestPictures::makePhotoLike (1600, 1200);
            const int failuresBefore = PixelLimits::failedAllocations();
            juce::File written;
            const auto saved = PictureSaver::saveAsNewFile (*picture, scratch.getChildFile (name), {}, written);
            std::fprintf (stderr, "%s\n", saved.getErrorMessage().toRawUTF8());
            std::_Exit (saved.failed() && PixelLimits::failedAllocations() > failuresBefore && onlyTheInputLeft() ? 0 : 1);
        }, ::testing::ExitedWithCode (0), "could not be encoded") << name;
    }

    // The job, whose TIFF is encoded once the picture is painted: exit 4, said while writing.
    EXPECT_EXIT (
    {
        limitOnceOpened (tiffHeadroom);
        const auto outcome = BatchJob::run (input.getFullPathName(), scratch.getChildFile ("job.tif").getFullPathName());
        std::fprintf (stderr, "%s\n", outcome.message.toRawUTF8());
        std::_Exit (onlyTheInputLeft() ? (int) outcome.status : 1);
    }, ::testing::ExitedWithCode (BatchJob::outOfMemory), "^morvane: out of memory while writing [^\n]*/job.tif\n$");
}

TEST (BatchJob, ATiffIsWrittenAsItIsEncodedAndRunningOutOfMemoryExitsFour)
{
    // The TIFF was once made in memory whole and then written: a job held to less than the
    // file's bytes said it ran out. Now each strip goes to the file as it is encoded: a job whose
    // address space is held, once the writer has made its temporary, to what it uses and an
    // eighth of the file's bytes more writes the file whole; held to less than a strip, it says
    // it ran out while writing and leaves nothing.
    if (programUnderSanitizer)
        GTEST_SKIP() << "the sanitizers' own memory does not run under an address-space limit";

    const AddressSpaceLimit::OneArenaChildren oneArena;
    TestFiles::ScratchFolder scratch;
    const auto input = scratch.getChildFile ("in.jpg");
    constexpr int width = 1600, height = 1200;
    ASSERT_TRUE (writeJpeg (*TestPictures::makePhotoLike (width, height), {}, input));
    constexpr std::uint64_t fileBytes = (std::uint64_t) width * height * 4;

    // Exits 10 for a file written whole, 11 for "out of memory while writing" with nothing left.
    const auto runHeldTo = [&] (std::uint64_t headroom)
    {
        AtomicFileWriter::afterOpeningForTests = [headroom] (const juce::File&) { AddressSpaceLimit::holdTo (headroom); };
        const auto outcome = BatchJob::run (input.getFullPathName(), scratch.getChildFile ("job.tif").getFullPathName());
        AddressSpaceLimit::lift();
        std::fprintf (stderr, "%s\n", outcome.message.toRawUTF8());

        if (outcome.status == BatchJob::written)
        {
            const auto written = TiffPictureFile::read (outcome.output).picture;
            std::_Exit (written != nullptr && written->getWidth() == width && written->getHeight() == height ? 10 : 1);
        }

        const bool nothingLeft = scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 1;
        std::_Exit (outcome.status == BatchJob::outOfMemory && outcome.message.startsWith ("morvane: out of memory while writing")
                    && nothingLeft ? 11 : 1);
    };

    EXPECT_EXIT (runHeldTo (fileBytes / 8), ::testing::ExitedWithCode (10), "^morvane: wrote [^\n]*/job.tif\n$");
    EXPECT_EXIT (runHeldTo (128 << 10), ::testing::ExitedWithCode (11), "^morvane: out of memory while writing [^\n]*/job.tif\n$");
}

//==============================================================================
// Names as the system takes them, and folders and a home whose names are not UTF-8.

TEST_F (BatchJobProcess, TildesAndDotDotsNameWhatTheSystemNames)
{
    // work/link -> ../other/deep, so "link/.." is other, never work. A 16 x 8 picture there
    // tells its input from work's 16 x 16 one; "~" is a character of a name.
    const auto other = scratch.getChildFile ("other");
    ASSERT_TRUE (other.getChildFile ("deep").createDirectory() && work.getChildFile ("sub").createDirectory());
    ASSERT_EQ (::symlink ("../other/deep", work.getChildFile ("link").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (writeJpeg (*quadrants (16, 16), {}, work.getChildFile ("in.jpg")));
    ASSERT_TRUE (writeJpeg (*quadrants (16, 16), {}, juce::File (work.getFullPathName() + "/~in.jpg")));   // never getChildFile: it takes "~" for a home
    ASSERT_TRUE (writeJpeg (*quadrants (16, 8), {}, other.getChildFile ("in.jpg")));

    struct Case { const char* line; juce::File written; int height; };
    const Case cases[] = {
        { "in.jpg,~out.png",              work.getFullPathName() + "/~out.png", 16 },
        { "in.jpg,sub/~out.png",          work.getChildFile ("sub").getFullPathName() + "/~out.png", 16 },
        { "~in.jpg,~",                    work.getFullPathName() + "/~.jpg", 16 },    // the input's extension
        { "link/../in.jpg,from-link.png", work.getChildFile ("from-link.png"), 8 },
        { "in.jpg,link/../to-link.png",   other.getChildFile ("to-link.png"), 16 },
        { "in.jpg,link/../~",             other.getFullPathName() + "/~.jpg", 16 },
    };

    for (const auto& c : cases)
    {
        const auto run = morvane ({ "-r", c.line });
        EXPECT_EQ (run.exitCode, 0) << c.line << ": " << run.standardError;
        EXPECT_EQ (run.standardError, "morvane: wrote " + c.written.getFullPathName() + "\n") << c.line;
        const auto opened = PictureOpener::open (c.written);
        ASSERT_NE (opened.fullSize, nullptr) << c.line;
        EXPECT_EQ (opened.fullSize->getHeight(), c.height) << c.line;
    }

    // A ".." the system cannot follow: nothing is written, and the line says why.
    struct Refused { const char* line; int status; juce::String says; };
    const Refused refused[] = {
        { "in.jpg,missing/../out.png", 3, "Cannot write " + work.getFullPathName() + "/missing/../out.png: No such file or directory" },
        { "in.jpg,in.jpg/../out.png", 3, "Cannot write " + work.getFullPathName() + "/in.jpg/../out.png: Not a directory" },
        { "missing/../in.jpg,out.png", 2, "cannot read " + work.getFullPathName() + "/missing/../in.jpg: it does not exist" },
    };

    for (const auto& c : refused)
    {
        const auto run = morvane ({ "-r", c.line });
        EXPECT_EQ (run.exitCode, c.status) << c.line;
        EXPECT_EQ (run.standardError, "morvane: " + c.says + "\n") << c.line;
    }

    EXPECT_FALSE (work.getChildFile ("out.png").exists());
    EXPECT_FALSE (NativePath::exists (home.getChildFile ("out.png")));
}

TEST_F (BatchJobProcess, RunsFromFoldersAndAHomeNamedInLatin1AndFindsItsPackBesideItself)
{
    // "\xe0." overran the framework's text: a 0xe0 followed by a byte that cannot continue it
    // reads as a 0 that ends the count of characters, while the copy goes on to the real end
    // (past the text's spare room when more than a few bytes follow, as here). The program is
    // installed beside its pack in such a folder and started from there, as a user starts it
    // (by a relative name and by its full path), with such a HOME, XDG_DATA_HOME, XDG_DATA_DIRS
    // and MORVANE_LOG, and without MORVANE_ASSET_PACK: the pack is found beside the program.
    const auto root = NativePath::toBytes (scratch.get());
    const auto named = [&] (const std::string& relative) { return juce::File (NativePath::toText ((root + "/" + relative).c_str())); };
    const std::string bad = "caf\xe9\xe0. summer photos";
    const auto folder = named (bad);
    const auto program = TestProcess::placeBesidePack (TestFiles::binaryDir().getChildFile ("morvane"), folder);
    ASSERT_NE (program, juce::File()) << "the program could not be placed";
    ASSERT_TRUE (writeJpeg (*quadrants (32, 16), {}, scratch.getChildFile ("in.jpg")));
    ASSERT_EQ (std::rename ((root + "/in.jpg").c_str(), (root + "/" + bad + "/voil\xe0.jpg").c_str()), 0);

    TestProcess::Options options;
    options.removedVariables = { "MORVANE_ASSET_PACK" };
    options.environment.set ("XDG_DATA_HOME", named ("data " + bad).getFullPathName());
    options.environment.set ("XDG_DATA_DIRS", named ("share " + bad).getFullPathName() + ":/usr/share");
    options.environment.set ("MORVANE_LOG", named ("log " + bad + "/morvane.log").getFullPathName());
    const auto latinHome = named ("home " + bad);

    struct Case { const char* invokedAs; const char* shown; };
    const Case cases[] = { { "./morvane", "voil\\xe0.png" }, { nullptr, "voil\\xe0 (1).png" } };

    for (const auto& c : cases)
    {
        options.invokedAs = c.invokedAs != nullptr ? juce::String (c.invokedAs) : juce::String();
        const auto run = TestProcess::run (program, { "-r", NativePath::toText ("voil\xe0.jpg,voil\xe0.png") }, latinHome, folder, options);
        EXPECT_EQ (run.exitCode, 0) << run.standardError;
        EXPECT_EQ (run.standardError, "morvane: wrote " + scratch.get().getFullPathName() + "/caf\\xe9\\xe0. summer photos/" + c.shown + "\n");
    }

    for (const auto* written : { "voil\xe0.png", "voil\xe0 (1).png" })
    {
        const auto output = named (bad + "/" + written);
        juce::MemoryBlock bytes;
        ASSERT_EQ (RegularFile::read (output, 1 << 24, bytes), RegularFile::Status::ok) << written;
        EXPECT_EQ (std::memcmp (bytes.getData(), "\x89PNG", 4), 0);
    }
}

TEST_F (BatchJobProcess, ANumberedNameCountsTheSystemsBytes)
{
    // A taken name of 250 Latin-1 bytes and ".jpg": each kept byte is one of the 255 the
    // system allows (its text takes three), so " (1)" costs the stem only what it needs.
    ASSERT_TRUE (writeJpeg (*quadrants (16, 16), {}, work.getChildFile ("in.jpg")));
    const std::string stem (250, '\xe0');
    const auto workBytes = NativePath::toBytes (work);
    const auto taken = workBytes + "/" + stem + ".jpg";
    ASSERT_TRUE (AtomicFileWriter::write (juce::File (NativePath::toText (taken.c_str())),
                                          [] (juce::OutputStream& out) { return out.write ("mine", 4); }).wasOk());

    const auto run = morvane ({ "-r", NativePath::toText (("in.jpg," + stem + ".jpg").c_str()) });
    EXPECT_EQ (run.exitCode, 0) << run.standardError;

    const auto numbered = stem.substr (0, 247) + " (1).jpg";
    EXPECT_EQ (numbered.size(), 255u);
    const auto written = juce::File (NativePath::toText ((workBytes + "/" + numbered).c_str()));
    EXPECT_NE (PictureOpener::open (written).fullSize, nullptr);
    EXPECT_EQ (run.standardError.trim(), "morvane: wrote " + work.getFullPathName() + "/"
                                         + juce::String::repeatedString ("\\xe0", 247) + " (1).jpg");

    juce::MemoryBlock mine;
    ASSERT_EQ (RegularFile::read (juce::File (NativePath::toText (taken.c_str())), 16, mine), RegularFile::Status::ok);
    EXPECT_EQ (mine.toString(), "mine");
}

// A size the output's kind cannot hold is refused in one line that names the limit, with
// nothing written. It is decided from the input's header, before the picture is decoded: inputs
// whose headers claim such a size over data that could never be decoded are refused for the
// size too. A JPEG input is never wider than a JPEG holds: its own reader refuses that first.
TEST_F (BatchJobProcess, ASizeTheOutputCannotHoldIsRefusedFromTheInputsHeaderInOneLineNamingTheLimit)
{
    ASSERT_TRUE (PictureSaver::save (*quadrants (70000, 1), work.getChildFile ("long.png"), {}).wasOk());

    struct Case { const char* input; Bytes bytes; const char* says; int status; };
    const Case cases[] = {
        { "long.png", {}, "the picture is 70,000 x 1", 3 },
        { "claims long.png", pngClaiming (70000, 1), "the picture is 70,000 x 1", 3 },
        { "claims long.tif", HostileFiles::tiffClaimingRawRows (1u << 28, 1, 16), "the picture is 268,435,456 x 1", 3 },
        { "claims tall.tif", HostileFiles::tiffClaimingRawRows (1, 70000, 16), "the picture is 1 x 70,000", 3 },
        { "claims long.gif", HostileFiles::gifClaiming (65535, 2, 1024), "the picture is 65,535 x 2", 3 },
        { "claims long.jpg", jpegClaiming (65535, 1), nullptr, 2 },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (c.bytes.empty() || writeBytes (work.getChildFile (c.input), c.bytes));

        const auto run = morvane ({ "-r", juce::String (c.input) + ",out.jpg" });
        SCOPED_TRACE (c.input);
        EXPECT_EQ (run.exitCode, c.status) << run.standardError;

        const auto line = c.says != nullptr ? "morvane: Cannot write " + work.getChildFile ("out.jpg").getFullPathName()
                                                  + ": a JPEG holds at most 65,500 pixels a side, and " + c.says
                                            : "morvane: cannot read " + work.getChildFile (c.input).getFullPathName()
                                                  + ": the picture is too large";
        EXPECT_EQ (run.standardError.trim(), line);

        EXPECT_FALSE (NativePath::exists (work.getChildFile ("out.jpg"))) << "nothing written";
        EXPECT_EQ (work.findChildFiles (juce::File::findFiles, false, ".morvane-*").size(), 0) << "no temporary";
        EXPECT_TRUE (cacheIsEmpty());
    }
}

TEST (BatchJob, ASizeTheOutputCannotHoldIsRefusedBeforeAnyPaintWork)
{
    TestFiles::ScratchFolder scratch;
    const auto input = scratch.getChildFile ("long.png");
    ASSERT_TRUE (PictureSaver::save (*quadrants (1, 70000), input, {}).wasOk());
    const auto output = scratch.getChildFile ("out.jpeg");

    // Memory refused after 0, 1, 2 ... pixel allocations: the job refuses the size before it
    // asks for any, so the picture is never decoded, prepared or painted.
    BatchJob::Outcome outcome;
    outcome.status = BatchJob::outOfMemory;
    int runs = 0;

    for (int allowed = 0; allowed < 64 && outcome.status == BatchJob::outOfMemory; ++allowed, ++runs)
    {
        const PixelLimits::ScopedRefusal noMemory (1000000, allowed);
        outcome = BatchJob::run (input.getFullPathName(), output.getFullPathName());

        if (outcome.status == BatchJob::outOfMemory)
        {
            EXPECT_TRUE (outcome.message.startsWith ("morvane: out of memory while reading ")) << outcome.message;
        }
    }

    EXPECT_EQ (runs, 1) << "pixel memory was asked for before the refusal";
    EXPECT_EQ (outcome.status, BatchJob::outputNotWritten);
    EXPECT_EQ (outcome.message, "morvane: Cannot write " + output.getFullPathName()
                                + ": a JPEG holds at most 65,500 pixels a side, and the picture is 1 x 70,000");
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "only the input";
}
