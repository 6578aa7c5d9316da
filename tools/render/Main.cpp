// morvane-render: paints a picture with the Watercolor or TwoTone effect.
//
//   morvane-render [--seed N] [--preset FILE.pre] [--effect Watercolor|TwoTone] [--thumbnail SIZE] INPUT OUTPUT
//   morvane-render --write-styles FOLDER
//
// INPUT (any picture the "-r" batch job reads: PNG, JPEG turned upright, TIFF ...) is rendered at
// full resolution with the preset's settings (or the defaults) and OUTPUT is written by its
// extension (.jpg, .jpeg or .png). --thumbnail crops the centre square of the result
// and reduces it to SIZE x SIZE. --write-styles writes the built-in styles' .pre files into
// FOLDER/Watercolor and FOLDER/TwoTone. Any failure prints one line on stderr, writes nothing
// and exits non-zero; an input it cannot paint is said as the batch job says it ("cannot read
// INPUT: the picture is too large", "...: permission denied", "cannot read INPUT as a picture"),
// memory running out as such ("out of memory while reading INPUT", "... while painting INPUT",
// "... while writing OUTPUT"), and so is a file-size limit ("File too large"). An OUTPUT that is
// INPUT, or leads to it through links, is refused ("Cannot write OUTPUT: it is the input INPUT",
// "...: it leads to the input INPUT"), before the paint and again, in the same words, right
// before the output is renamed into place: the input is never changed. SIGTERM,
// SIGHUP and SIGINT leave the whole output or nothing (OutputSignals.h), --write-styles every
// style written whole and none half-written. Without
// an asset pack (see AssetPack.h for where it is looked for), or with a damaged one, the picture
// is painted without paper texture, washes and blooms, after one warning line
// (assetPackWarning); an INPUT whose data ends early is painted with the rest filled after one
// ("INPUT ends early: R of H rows read, the rest is filled"), as the batch job says them.
//
// Test hooks: MORVANE_REFUSE_ALLOCATION=N makes the picture-size gate refuse the allocation that
// follows the first N, so tests can fail each step of a run; MORVANE_REFUSE_SCRATCH=N does the
// same for the passes' working memory (PixelLimits::refuseScratch).

#include "imaging/assetpack/AssetPack.h"
#include "imaging/formats/FinishedRowsSource.h"
#include "imaging/stored/XmlText.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/pixels/ImageTransforms.h"
#include "imaging/pixels/PixelLimits.h"
#include "imaging/stored/KwPropertySet.h"
#include "imaging/filters/Resample.h"
#include "layers/BuiltInStyles.h"
#include "layers/TwoTone.h"
#include "layers/Watercolor.h"
#include "document/AllocationWatch.h"
#include "document/AssetPackWarning.h"
#include "document/BatchJob.h"
#include "document/PictureOpener.h"
#include "document/PictureSaver.h"
#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"
#include "platform/OutputSignals.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    int fail (const juce::String& message)
    {
        // A name in the message is written as its own bytes.
        OutputSignals::sayLastLine (("morvane-render: " + NativePath::toBytes (message) + "\n").c_str());
        return 1;
    }

    /** What the tool is doing, for the line that says memory ran out. */
    enum class Stage { reading, painting, writing };

    int outOfMemory (Stage stage, const juce::File& file)
    {
        if (file == juce::File())
            return fail ("out of memory");

        const char* const doing[] = { "reading", "painting", "writing" };
        return fail ("out of memory while " + juce::String (doing[(int) stage]) + " " + file.getFullPathName());
    }

    /** Says a warning line (one of the lines before the last). */
    void warn (const juce::String& warning)
    {
        OutputSignals::sayLine (("morvane-render: " + NativePath::toBytes (warning) + "\n").c_str());
    }

    int usage()
    {
        std::fprintf (stderr, "usage: morvane-render [--seed N] [--preset FILE.pre] [--effect Watercolor|TwoTone] "
                              "[--thumbnail SIZE] INPUT OUTPUT\n"
                              "       morvane-render --write-styles FOLDER\n");
        return 2;
    }

    int writeStyles (const juce::File& folder)
    {
        for (auto effect : { StyleEffect::watercolor, StyleEffect::twoTone })
        {
            const auto sub = NativePath::child (folder, effect == StyleEffect::twoTone ? "TwoTone" : "Watercolor");
            int count = 0;
            const BuiltInStyle* styles = getBuiltInStyles (effect, count);

            for (int i = 0; i < count; ++i)
            {
                const juce::String text = createBuiltInStylePlist (effect, styles[i]);
                if (! installBuiltInPresetFile (sub, getBuiltInStyleName (styles[i].number) + ".pre",
                                                text.toRawUTF8(), text.getNumBytesAsUTF8()))
                    return fail ("cannot write into " + sub.getFullPathName());
            }
        }

        return 0;
    }

    /** Why output may not be written over input, as the writer says it at the rename: it is the
        file input names (the same device and inode, a hard link included) or leads to it through
        links; empty when it is another file or nothing yet.
    */
    juce::String whyOutputIsInput (const juce::File& output, const juce::File& input)
    {
        const auto outputBytes = NativePath::toBytes (output);
        struct stat out {}, in {}, outputItself {};

        if (::stat (outputBytes.c_str(), &out) != 0 || ::stat (NativePath::toBytes (input).c_str(), &in) != 0
            || out.st_dev != in.st_dev || out.st_ino != in.st_ino)
            return {};

        const bool link = ::lstat (outputBytes.c_str(), &outputItself) == 0 && S_ISLNK (outputItself.st_mode);
        return (link ? "it leads to the input " : "it is the input ") + input.getFullPathName();
    }

    KwRef<KwImageRgbaBytes> centreThumbnail (const KwImageRgbaBytes& picture, int size)
    {
        const int side = juce::jmin (picture.getWidth(), picture.getHeight());
        auto square = KwImageRgbaBytes::create (side, side);

        if (square == nullptr)
            return {};

        const float left = static_cast<float> ((picture.getWidth() - side) / 2);
        const float top = static_cast<float> ((picture.getHeight() - side) / 2);
        const KwFloatRect source (left, top, left + static_cast<float> (side - 1), top + static_cast<float> (side - 1));
        copyRectFrom (*square, picture, source, 0.0f, 0.0f);

        constexpr int areaAverage = 3;
        if (! resize (*square, size, size, areaAverage))
            return {};

        return square;
    }
}

namespace
{
    int paint (const juce::StringArray& args, Stage& stage, juce::File& stageFile);
}

int main (int argc, char** argv)
{
    // Armed before anything else: a signal at any moment leaves what it says.
    const bool writesStyles = argc == 3 && std::strcmp (argv[1], "--write-styles") == 0;
    OutputSignals::arm ("morvane-render", writesStyles ? OutputSignals::Writes::severalFiles : OutputSignals::Writes::oneFile);

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (NativePath::toText (argv[i]));

    if (const auto refuse = NativePath::environment ("MORVANE_REFUSE_ALLOCATION"); refuse.isNotEmpty())
        PixelLimits::refuseAllocations (1, refuse.getIntValue());

    if (const auto refuse = NativePath::environment ("MORVANE_REFUSE_SCRATCH"); refuse.isNotEmpty())
        PixelLimits::refuseScratch (1, refuse.getIntValue());

    if (args.size() == 2 && args[0] == "--write-styles")
    {
        const auto folder = NativePath::resolve (args[1]);
        return folder != juce::File() ? writeStyles (folder) : fail ("cannot write into " + args[1]);
    }

    auto stage = Stage::reading;
    juce::File stageFile;

    try
    {
        return paint (args, stage, stageFile);
    }
    catch (const std::bad_alloc&)
    {
        return outOfMemory (stage, stageFile);
    }
}

namespace
{
int paint (const juce::StringArray& args, Stage& stage, juce::File& stageFile)
{
    juce::String effectName = "Watercolor";
    juce::String presetPath;
    std::uint64_t seed = 1;
    int thumbnailSize = 0;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const juce::String& a = args[i];
        const bool hasValue = i + 1 < args.size();

        if (a == "--seed" && hasValue)               seed = static_cast<std::uint64_t> (args[++i].getLargeIntValue());
        else if (a == "--preset" && hasValue)        presetPath = args[++i];
        else if (a == "--effect" && hasValue)        effectName = args[++i];
        else if (a == "--thumbnail" && hasValue)     thumbnailSize = args[++i].getIntValue();
        else if (a.startsWith ("--"))                return usage();
        else                                         positional.add (a);
    }

    if (positional.size() != 2 || (effectName != "Watercolor" && effectName != "TwoTone")
         || thumbnailSize < 0 || thumbnailSize > 4096)
        return usage();

    // Names as the system takes them: from the current folder, "~" a character, ".." through links.
    const auto inputFile = NativePath::resolve (positional[0]);
    const auto outputFile = NativePath::resolve (positional[1]);

    if (outputFile == juce::File())
        return fail ("Cannot write " + positional[1]);

    if (! outputFile.hasFileExtension ("jpg;jpeg;png"))
        return fail ("the output must end in .jpg, .jpeg or .png: " + outputFile.getFullPathName());

    if (inputFile == juce::File())
    {
        const auto reason = PictureOpener::whySystemRefuses (positional[0]);
        return fail ("cannot read " + positional[0] + (reason.isNotEmpty() ? ": " + reason : juce::String (" as a picture")));
    }

    if (const auto reason = whyOutputIsInput (outputFile, inputFile); reason.isNotEmpty())
        return fail ("Cannot write " + outputFile.getFullPathName() + ": " + reason);

    // Checked again by the writer right before it renames the output into place, whatever
    // link has been put at OUTPUT's name meanwhile.
    AtomicFileWriter::protect (inputFile, "the input");

    stageFile = inputFile;
    const AllocationWatch watch;
    std::unique_ptr<Watercolor> layer;
    if (effectName == "TwoTone")
        layer = std::make_unique<TwoTone>();
    else
        layer = std::make_unique<Watercolor>();

    if (presetPath.isNotEmpty())
    {
        const auto presetFile = NativePath::resolve (presetPath);
        KwPropertySet preset;

        if (presetFile == juce::File() || ! preset.loadFromPlistFile (presetFile))
            return fail ("cannot read the preset " + (presetFile != juce::File() ? presetFile.getFullPathName() : presetPath));

        layer->loadSettings (preset, {});
    }

    // What is written: the picture, or the thumbnail's square.
    const auto fitsTheOutput = [&] (int width, int height)
    {
        return PictureSaver::checkCanHold (outputFile, thumbnailSize > 0 ? thumbnailSize : width,
                                           thumbnailSize > 0 ? thumbnailSize : height);
    };

    // A size the output's kind cannot hold is refused from the input's header, before the
    // picture is decoded.
    if (int width = 0, height = 0; PictureOpener::readSize (inputFile, width, height))
        if (const auto fits = fitsTheOutput (width, height); fits.failed())
            return fail (fits.getErrorMessage());

    // The layer's render on the tool's own output picture: the effect's settings and colour
    // step, the fixed seed, the scale of the whole picture. The pack's paper, wash and bloom load
    // on other threads while the input decodes (each runs on one core; without threads they run
    // in turn), and are made ready for the input's size when its header tells it.
    WatercolorRenderJob job;
    job.settings = layer->getSettings();
    bool packPicturesLoaded = false;
    auto inputStatus = RegularFile::Status::ok;
    bool inputTooLarge = false;
    TruncationRule::RowsRead inputRows;

    auto input = [&]
    {
        auto packPictures = std::async (std::launch::async | std::launch::deferred, [&job, &inputFile]
        {
            int width = 0, height = 0;

            return loadWatercolorPackPictures (job.settings, job.pictures)
                    && (! readJpegFileSize (inputFile, width, height)
                         || prepareWatercolorPictures (job.settings, job.pictures, width, height));
        });
        auto opened = PictureOpener::open (inputFile);
        inputStatus = opened.fileStatus;
        inputTooLarge = opened.tooLarge;
        inputRows = opened.rows;
        packPicturesLoaded = packPictures.get();
        return std::move (opened.fullSize);
    }();

    // The pack's pictures load while the input is read: memory they ran out of ran out then.
    const bool ranOutWhileReading = watch.memoryRanOut();

    // A file that could not be opened at all says why, whatever the pack's loading met meanwhile.
    const bool fileRefused = inputStatus != RegularFile::Status::ok && inputStatus != RegularFile::Status::outOfMemory
                              && inputStatus != RegularFile::Status::readError;

    if (input == nullptr || ! input->isValid())
        return ! fileRefused && (ranOutWhileReading || inputStatus == RegularFile::Status::outOfMemory)
                 ? outOfMemory (stage, inputFile)
                 : fail ("cannot read " + inputFile.getFullPathName() + PictureOpener::whyNotOpened (inputStatus, inputTooLarge, inputFile));

    if (inputRows.endsEarly())
        warn ("warning: " + BatchJob::escapeForOneLine (inputFile.getFullPathName()) + " " + PictureOpener::describeEarlyEnd (inputRows));

    // And from the decoded picture, before the paint: the file may have changed since.
    if (const auto fits = fitsTheOutput (input->getWidth(), input->getHeight()); fits.failed())
        return fail (fits.getErrorMessage());

    stage = Stage::painting;

    auto renderFailed = [&]
    {
        return watch.memoryRanOut() ? outOfMemory (stage, inputFile)
                                    : fail ("cannot paint " + inputFile.getFullPathName() + ": the render failed (a damaged asset pack); nothing written");
    };

    if (! packPicturesLoaded)
        return ranOutWhileReading ? outOfMemory (Stage::reading, inputFile) : renderFailed();

    if (const auto packWarning = assetPackWarning(); packWarning.isNotEmpty())
        warn (packWarning);

    job.colourStep = [effect = layer.get()] (KwImageRgbaBytes& picture) { return effect->applyColorStep (picture); };
    job.scale = static_cast<float> (juce::jmax (input->getWidth(), input->getHeight())) / 1024.0f;
    job.seed = seed;

    // A whole JPEG output is encoded while the render paints its last pass.
    std::unique_ptr<PixelRows::OverlappedWrite> overlapped;

    if (thumbnailSize == 0 && outputFile.hasFileExtension ("jpg;jpeg"))
    {
        overlapped = std::make_unique<PixelRows::OverlappedWrite> (input->getWidth(), input->getHeight(), false,
                                                                   [outputFile] (PixelRows::Source& rows)
                                                                   { return writeJpegRowsToFile (rows, {}, outputFile); });

        if (overlapped->isRunning())
            job.rowsFinished = [writer = overlapped.get()] (const KwImageRgbaBytes& p, int count) { writer->rowsFinished (p, count); };
        else
            overlapped.reset();
    }

    // An opaque picture is painted over itself, one full-size picture fewer: the render reads
    // only the input's alpha after painting, and painting leaves every alpha at 255, as it was.
    auto result = isOpaquePicture (*input) ? input : KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes());

    if (! renderWatercolor (*input, *result, job))
    {
        if (overlapped != nullptr)
            overlapped->abandon();

        return renderFailed();
    }

    // Every row is finished: the encoder goes on while the render's pictures are let go.
    if (overlapped != nullptr)
        overlapped->rowsFinished (*result, result->getHeight());

    job.pictures = {};

    layer.reset();
    input.reset();

    // The JPEG encoder may have run out while the render painted: the whole run's watch tells.
    stage = Stage::writing;
    stageFile = outputFile;

    auto writeFailed = [&] (const juce::Result& written)
    {
        return watch.memoryRanOut() ? outOfMemory (stage, outputFile) : fail (written.getErrorMessage());
    };

    if (overlapped != nullptr)
    {
        const auto written = overlapped->finish (*result);
        return written.failed() ? writeFailed (written) : 0;
    }

    if (thumbnailSize > 0)
    {
        result = centreThumbnail (*result, thumbnailSize);
        if (result == nullptr)
            return watch.memoryRanOut() ? outOfMemory (stage, outputFile) : fail ("cannot make the thumbnail");
    }

    // The encoder reads the painted rows in place: no framework copy of the picture.
    if (const auto written = writePictureToFile (*result, {}, outputFile); written.failed())
        return writeFailed (written);

    return 0;
}
}
