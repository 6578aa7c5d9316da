#include "document/BatchJob.h"

#include "document/AllocationWatch.h"
#include "document/AssetPackWarning.h"
#include "document/CommandLine.h"
#include "document/EffectCatalogue.h"
#include "document/FreshProject.h"
#include "document/FullResolutionRender.h"
#include "document/PictureDocument.h"
#include "document/PictureOpener.h"
#include "document/PictureSaver.h"
#include "imaging/assetpack/AssetPack.h"
#include "imaging/formats/FinishedRowsSource.h"
#include "imaging/pixels/PixelLimits.h"
#include "layers/LayerPrototypeList.h"
#include "platform/AppFolders.h"
#include "platform/HeldFolder.h"
#include "platform/NativePath.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BatchJob
{
namespace
{
    /** For the job's lifetime: no picture cache file (the job keeps its pictures in memory), and
        the job's document taken away from the effect prototypes when it ends, whichever way.
    */
    struct JobScope
    {
        const bool keptPictureCache = AppFolders::keepsPictureCache();

        JobScope() { AppFolders::setKeepsPictureCache (false); }

        ~JobScope()
        {
            for (int i = 0; i < gLayerEffectRegistry.size(); ++i)
                gLayerEffectRegistry.getPrototype (i)->setCallback (nullptr);

            AppFolders::setKeepsPictureCache (keptPictureCache);
        }
    };

    Outcome fail (Status status, const juce::String& message)
    {
        Outcome outcome;
        outcome.status = status;
        outcome.message = "morvane: " + escapeForOneLine (message);
        return outcome;
    }

    /** True when the output's text names a folder whatever is on disk: it ends in a separator,
        or its last part is "." or "..".
    */
    bool namesAFolder (const juce::String& output)
    {
        const auto last = output.fromLastOccurrenceOf ("/", false, false);
        return output.endsWithChar ('/') || last == "." || last == "..";
    }

    /** A path of the line for a message: the file it names, or, where the system cannot follow
        one of its "..", the path as written, from the current folder.
    */
    juce::String shownPath (const juce::String& path)
    {
        if (const auto file = CommandLine::toFile (path); file != juce::File())
            return file.getFullPathName();

        return NativePath::isAbsolute (path) ? path
                                             : juce::File::addTrailingSeparator (NativePath::getCurrentFolder().getFullPathName()) + path;
    }

    /** What the job is doing, for the line that says memory ran out. */
    enum class Stage { reading, preparing, painting, writing };

    juce::String outOfMemoryWhile (Stage stage, const juce::String& what)
    {
        const char* const doing[] = { "reading", "preparing", "painting", "writing" };
        return "out of memory while " + juce::String (doing[(int) stage]) + " " + what;
    }

    /** True when a write failed for want of memory: an encoder's allocation failed (the watch
        saw it) or the system said so.
    */
    bool writeRanOutOfMemory (const juce::Result& saved, const AllocationWatch& watch)
    {
        return watch.memoryRanOut() || saved.getErrorMessage().endsWith (": " + juce::String (std::strerror (ENOMEM)));
    }

    /** The line of a written output: "morvane: wrote PATH". */
    juce::String wroteLine (const juce::File& file)
    {
        return "morvane: wrote " + escapeForOneLine (file.getFullPathName());
    }

    Outcome runJob (const juce::String& input, const juce::String& output, const Warn& warn, Stage& stage)
    {
        const auto inputFile = CommandLine::toFile (input);
        const auto outputPath = CommandLine::toFile (output);
        const auto inputName = shownPath (input);

        if (output.isEmpty())
            return fail (outputNotWritten, "no output path was given (-r input,output)");

        if (namesAFolder (output))
            return fail (outputNotWritten, "Cannot write " + output + ": it names a folder");

        // A ".." the system cannot follow: the system's reason, asked of the folder as written.
        if (outputPath == juce::File())
        {
            struct stat info {};
            const auto folder = output.upToLastOccurrenceOf ("/", false, false);
            const int error = ::stat (NativePath::toBytes (folder).c_str(), &info) != 0 ? errno : ENOTDIR;
            return fail (outputNotWritten, "Cannot write " + shownPath (output) + ": " + juce::String (std::strerror (error)));
        }

        if (NativePath::isFolder (outputPath))
            return fail (outputNotWritten, "Cannot write " + outputPath.getFullPathName() + ": it is a folder");

        PictureSaver::Settings settings;
        settings.fallbackExtension = inputFile.getFileExtension();
        const auto target = PictureSaver::withExtension (outputPath, settings.fallbackExtension);

        // The output's folder is opened before the input is read and held for the write: moved
        // or renamed while the job reads and paints, it still gets the picture.
        juce::String folderFailure;
        settings.folder = HeldFolder::openFolderOf (target, folderFailure);

        if (settings.folder == nullptr)
            return fail (outputNotWritten, "Cannot write " + target.getFullPathName() + ": " + folderFailure);

        // A size the output's kind cannot hold is refused from the input's header, before the
        // picture is decoded.
        if (int width = 0, height = 0; inputFile != juce::File() && PictureOpener::readSize (inputFile, width, height))
            if (const auto fits = PictureSaver::checkCanHold (target, width, height); fits.failed())
                return fail (outputNotWritten, fits.getErrorMessage());

        const AllocationWatch watch;
        PictureDocument document;

        if (inputFile == juce::File())
        {
            const auto reason = PictureOpener::whySystemRefuses (input);
            return fail (inputUnreadable, "cannot read " + inputName + (reason.isEmpty() ? " as a picture" : ": " + reason));
        }

        auto read = document.read (inputFile);
        const auto fileStatus = read.fileStatus;
        const auto rowsRead = read.rows;
        const auto status = document.adopt (std::move (read));

        if (status != PictureDocument::OpenStatus::opened)
        {
            if (watch.memoryRanOut() || fileStatus == RegularFile::Status::outOfMemory)
                return fail (outOfMemory, outOfMemoryWhile (stage, inputName));

            return fail (inputUnreadable, "cannot read " + inputName
                                          + PictureOpener::whyNotOpened (fileStatus, status == PictureDocument::OpenStatus::tooLarge, inputFile));
        }

        if (rowsRead.endsEarly() && warn != nullptr)
            warn ("morvane: warning: " + escapeForOneLine (inputName) + " " + PictureOpener::describeEarlyEnd (rowsRead));

        // And from the decoded picture, before any paint work: the file may have changed since.
        if (const auto* picture = document.getFullSizePicture(); picture != nullptr)
            if (const auto fits = PictureSaver::checkCanHold (target, picture->getWidth(), picture->getHeight()); fits.failed())
                return fail (outputNotWritten, fits.getErrorMessage());

        stage = Stage::preparing;
        LayerManager stack;
        FullResolutionRender::StackOwner owner (stack);
        stack.setCallback (&owner);

        if (! FreshProject::start (document, stack, &document))
            return watch.memoryRanOut() ? fail (outOfMemory, outOfMemoryWhile (stage, inputName))
                                        : fail (inputUnreadable, "cannot read " + inputName + " as a picture");

        EffectCatalogue::randomizeEffect (stack, &document);

        settings.dpiX = document.getDpiX();
        settings.dpiY = document.getDpiY();
        settings.properties = document.getPictureProperties();
        juce::File savedFile;

        // From the moment the output has its name, an ending signal ends the job with the line
        // that names it, the free name the writer chose, where its folder is.
        settings.lineForOutput = [] (const juce::File& file) { return (wroteLine (file) + "\n").toStdString(); };

        // The effects paint their paper, washes and blooms from the pack, as the window does.
        if (const auto packWarning = assetPackWarning(); packWarning.isNotEmpty() && warn != nullptr)
            warn ("morvane: " + packWarning);

        // A JPEG is encoded while the render paints its last rows (when the effect reports them).
        // The writer reads the painted rows in place: it ends before the picture goes.
        KwRef<KwImageRgbaBytes> painted;
        std::unique_ptr<PixelRows::OverlappedWrite> overlapped;

        if (PictureSaver::kindOf (target.getFullPathName()) == PictureSaver::Kind::jpeg)
        {
            stack.setFinishedRowsListener ([&] (const KwImageRgbaBytes& result, int finishedRows)
            {
                if (overlapped == nullptr)
                    overlapped = std::make_unique<PixelRows::OverlappedWrite> (result.getWidth(), result.getHeight(), true,
                        [&] (PixelRows::Source& rows) { return PictureSaver::saveJpegRowsAsNewFile (rows, target, settings, savedFile); });

                overlapped->rowsFinished (result, finishedRows);
            });
        }

        // Only the painted picture is kept: the effect may paint over the full-size photo.
        stack.setPhotoMayBePaintedOver (true);
        stage = Stage::painting;
        painted = FullResolutionRender::render (stack, document.getWorkingPicture(), document.getFullSizePicture());
        stack.setPhotoMayBePaintedOver (false);
        stack.setFinishedRowsListener ({});

        // Only the result is needed from here on: free the stack's caches and the full-size picture.
        stack.removeLayers (true, true);
        document.releaseFullSizePicture();

        if (painted == nullptr || ! painted->isValid())
            return watch.memoryRanOut() ? fail (outOfMemory, outOfMemoryWhile (stage, inputName))
                                        : fail (outputNotWritten, "the picture could not be painted");

        stage = Stage::writing;

        // The write that heard of other rows than the result's (or could not start) is dropped.
        if (overlapped != nullptr && (overlapped->getPicture() != painted.get() || ! overlapped->isRunning()))
            overlapped.reset();

        const auto saved = overlapped != nullptr ? overlapped->finish (*painted)
                                                 : PictureSaver::saveAsNewFile (*painted, target, settings, savedFile);

        if (saved.failed())
            return writeRanOutOfMemory (saved, watch) ? fail (outOfMemory, outOfMemoryWhile (stage, target.getFullPathName()))
                                                      : fail (outputNotWritten, saved.getErrorMessage());

        Outcome outcome;
        outcome.status = written;
        outcome.output = savedFile;
        outcome.message = wroteLine (savedFile);
        return outcome;
    }
}

bool inputIsThere (const juce::String& input)
{
    if (input.isEmpty())
        return false;

    // Asked of the system as written: a relative path from the current folder, links followed.
    struct stat info {};

    if (::stat (NativePath::toBytes (input).c_str(), &info) == 0)
        return true;

    return errno != ENOENT && errno != ENOTDIR;
}

Outcome missingInput (const juce::String& input)
{
    return fail (inputUnreadable, input.isEmpty() ? "no input path was given (-r input,output)"
                                                  : "cannot read " + shownPath (input) + ": it does not exist");
}

juce::String escapeForOneLine (const juce::String& text)
{
    juce::String line;
    line.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto kept = NativePath::keptByte (c);

        if (kept >= 0)        line << "\\x" << juce::String::toHexString (kept);   // a name's byte that is not UTF-8
        else if (c == '\\')   line << "\\\\";
        else if (c == '\n')   line << "\\n";
        else if (c == '\r')   line << "\\r";
        else if (c == '\t')   line << "\\t";
        else if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            for (const auto byte : juce::String::charToString (c).toStdString())   // every \x is one byte
                line << "\\x" << juce::String::toHexString ((int) (std::uint8_t) byte).paddedLeft ('0', 2);
        else
            line << juce::String::charToString (c);
    }

    return line;
}

Outcome run (const juce::String& input, const juce::String& output, const Warn& warn)
{
    JobScope scope;
    auto stage = Stage::reading;

    try
    {
        return runJob (input, output, warn, stage);
    }
    catch (const std::bad_alloc&)
    {
        // Said with the file of the stage: the input until the picture is painted, then the output.
        return fail (outOfMemory, outOfMemoryWhile (stage, shownPath (stage == Stage::writing ? output : input)));
    }
}
}
