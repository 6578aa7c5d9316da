#include "document/BatchJob.h"

#include "document/CommandLine.h"
#include "document/EffectCatalogue.h"
#include "document/FreshProject.h"
#include "document/FullResolutionRender.h"
#include "document/PictureDocument.h"
#include "document/PictureSaver.h"
#include "layers/LayerPrototypeList.h"

namespace BatchJob
{
namespace
{
    /** Deletes the cache file and takes the job's document away from the effect prototypes
        when the job ends, whichever way it ends.
    */
    struct JobCleanUp
    {
        ~JobCleanUp()
        {
            PictureDocument::deleteCacheFile();

            for (int i = 0; i < gLayerEffectRegistry.size(); ++i)
                gLayerEffectRegistry.getPrototype (i)->setCallback (nullptr);
        }
    };

    Outcome fail (Status status, const juce::String& message)
    {
        Outcome outcome;
        outcome.status = status;
        outcome.message = "morvane: " + message;
        return outcome;
    }
}

Outcome run (const juce::String& input, const juce::String& output)
{
    JobCleanUp cleanUp;
    const auto inputFile = CommandLine::toFile (input);
    const auto outputPath = CommandLine::toFile (output);

    if (output.isEmpty())
        return fail (outputNotWritten, "no output path was given (-r input,output)");

    if (outputPath.isDirectory())
        return fail (outputNotWritten, "Cannot write " + outputPath.getFullPathName() + ": it is a folder");

    PictureDocument document;

    if (document.open (inputFile) != PictureDocument::OpenStatus::opened)
        return fail (inputUnreadable, "cannot read " + inputFile.getFullPathName() + " as a picture");

    LayerManager stack;
    FullResolutionRender::StackOwner owner (stack);
    stack.setCallback (&owner);

    if (! FreshProject::start (document, stack, &document))
        return fail (inputUnreadable, "cannot read " + inputFile.getFullPathName() + " as a picture");

    EffectCatalogue::randomizeEffect (stack, &document);

    auto painted = FullResolutionRender::render (stack, document.getWorkingPicture(), document.getFullSizePicture());

    // Only the result is needed from here on: free the stack's caches and the full-size picture
    // before the encoder makes its own copy.
    stack.removeLayers (true, true);
    document.releaseFullSizePicture();

    if (painted == nullptr || ! painted->isValid())
        return fail (outputNotWritten, "the picture could not be painted (out of memory?)");

    PictureSaver::Settings settings;
    settings.dpiX = document.getDpiX();
    settings.dpiY = document.getDpiY();
    settings.properties = document.getPictureProperties();
    settings.fallbackExtension = inputFile.getFileExtension();

    const auto target = PictureSaver::firstFreeName (PictureSaver::withExtension (outputPath, settings.fallbackExtension));
    const auto saved = PictureSaver::save (*painted, target, settings);

    if (saved.failed())
        return fail (outputNotWritten, saved.getErrorMessage());

    Outcome outcome;
    outcome.status = written;
    outcome.output = target;
    outcome.message = "morvane: wrote " + target.getFullPathName();
    return outcome;
}
}
