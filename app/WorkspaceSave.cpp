// Saving the painted picture: the full-resolution render under the "Saving..." window, the save
// dialog, and the writing of the file on a worker under the same window.

#include "app/GenericAppComponent.h"

#include "app/SaveNames.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "app/WorkspaceFileChooser.h"
#include "canvas/ActivityJobs.h"
#include "canvas/GenericAppDocument.h"
#include "document/FullResolutionRender.h"
#include "document/PictureSaver.h"
#include "layers/LayerManager.h"
#include "platform/AppFolders.h"
#include "platform/NativePath.h"
#include "platform/ThreadChecks.h"
#include "widgets/KwTransientNotice.h"

namespace
{
    bool isPictureExtension (const juce::String& extension)
    {
        const auto lower = extension.toLowerCase();
        return lower == ".tiff" || lower == ".tif" || lower == ".jpg" || lower == ".jpeg" || lower == ".png";
    }

    /** Writes the painted picture on the activity worker while the status window covers the
        canvas and the message thread goes on serving events. The picture is let go on the worker
        as soon as it is written.
    */
    class WritePictureJob : public ThreadedActivityWindow
    {
    public:
        WritePictureJob (WorkspaceHost& workspace, KwRef<KwImageRgbaBytes> painted, const juce::File& file,
                         PictureSaver::Settings saveSettings)
            : ThreadedActivityWindow (workspace, "Saving \"" + NativePath::toDisplayText (file.getFileName()) + "\"..."),
              picture (std::move (painted)), target (file), settings (std::move (saveSettings))
        {
        }

        void run() override
        {
            result = PictureSaver::save (*picture, target, settings);
            picture = nullptr;
        }

        /** Read after runTask. */
        juce::Result result { juce::Result::fail ("The picture was not written.") };

    private:
        KwRef<KwImageRgbaBytes> picture;
        const juce::File target;
        const PictureSaver::Settings settings;
    };
}

float GenericAppComponent::getPreviewScale()
{
    return layerStack != nullptr ? FullResolutionRender::scaleFor (*layerStack) : 1.0f;
}

KwRef<KwImageRgbaBytes> GenericAppComponent::renderHiRes (bool)
{
    MORVANE_ASSERT_MESSAGE_THREAD;
    auto* fullSize = getFullSizePicture();
    auto* working = getWorkingPicture();

    if (layerStack == nullptr || previewControl == nullptr || isRendering() || fullSize == nullptr
         || working == nullptr || layerStack->getEffectLayer() == nullptr)
        return nullptr;

    previewControl->setRendering (true);

    // The canvas draws from its own copy of the preview, so it goes on showing it while the
    // effect layer's output is replaced; the tools stop drawing on it meanwhile.
    if (canvas != nullptr)
    {
        canvas->toolDrawingSuspended = true;
        canvas->repaint();
    }

    KwRef<KwImageRgbaBytes> result, preview;
    {
        FullResolutionRender::Job job (*layerStack, KwRef<KwImageRgbaBytes>::share (working),
                                       KwRef<KwImageRgbaBytes>::share (fullSize));

        if (job.isReady())
        {
            RenderHiResActivityThread window (previewHost, [&job] { job.run (true); });
            window.setStatusMessage ("Saving...");
            window.runTask();
        }

        job.finish();
        result = job.takeResult();
        preview = job.takePreviewResult();
    }

    if (canvas != nullptr)
        canvas->toolDrawingSuspended = false;

    previewControl->setRendering (false);

    if (preview != nullptr)
    {
        previewControl->setPreviewResult (preview);
        showPreviewImage (preview.get());
    }
    else
    {
        takeRenderedPreview();
    }

    previewHost.onRenderComplete();
    return result;
}

juce::File GenericAppComponent::getDefaultSaveTarget() const
{
    const auto stored = settings != nullptr ? settings->getValue (SettingsKeys::imagePath) : juce::String();
    const juce::File opened (currentDocumentFile);
    const auto storedFile = NativePath::isAbsolute (stored) ? NativePath::resolve (stored) : juce::File();

    // The name is the stored one, else the opened picture's; the folder is always one that
    // exists (a folder may have been removed since, and many systems have no pictures folder
    // until a desktop makes one).
    auto name = storedFile != juce::File() ? storedFile.getFileName() : juce::String();

    if (name.isEmpty())
        name = currentDocumentFile.isNotEmpty() ? opened.getFileName() : juce::String ("Untitled");

    juce::File folder;

    if (storedFile != juce::File() && NativePath::isFolder (storedFile.getParentDirectory()))
        folder = storedFile.getParentDirectory();
    else if (currentDocumentFile.isNotEmpty() && NativePath::isFolder (opened.getParentDirectory()))
        folder = opened.getParentDirectory();
    else if (NativePath::isFolder (AppFolders::getPicturesFolder()))
        folder = AppFolders::getPicturesFolder();
    else
        folder = NativePath::getHomeFolder();

    auto target = NativePath::child (folder, name);

    if (currentDocumentFile.isNotEmpty())
        target = NativePath::withFileExtension (target, opened.getFileExtension());

    if (! isPictureExtension (target.getFileExtension()))
        target = NativePath::withFileExtension (target, ".png");

    // Never the opened photo or another file the user has: the first free name of the series.
    return SaveNames::firstFree (target);
}

PictureSaver::Settings GenericAppComponent::getPictureSaveSettings() const
{
    PictureSaver::Settings saveSettings;
    saveSettings.dpiX = document.getDpiX();
    saveSettings.dpiY = document.getDpiY();
    saveSettings.properties = document.getPictureProperties();
    return saveSettings;
}

juce::Result GenericAppComponent::writePicture (KwRef<KwImageRgbaBytes> picture, const juce::File& target,
                                                const PictureSaver::Settings& saveSettings)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (picture == nullptr || ! picture->isValid())
        return juce::Result::fail ("There is no picture to write.");

    WritePictureJob job (previewHost, std::move (picture), target, saveSettings);
    job.runTask();
    return job.result;
}

juce::Result GenericAppComponent::writePicture (KwRef<KwImageRgbaBytes> picture, const juce::File& target)
{
    return writePicture (std::move (picture), target, getPictureSaveSettings());
}

void GenericAppComponent::saveImage()
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (isHostKind (1))
    {
        saveImageForHost();
        return;
    }

    if (settings == nullptr || getFullSizePicture() == nullptr || isRendering() || savingPicture)
        return;

    const juce::ScopedValueSetter<bool> saving (savingPicture, true);
    stopThumbnailWorker();

    // What the file says of the picture is taken with the painting: the dialog's loop serves
    // events, and the document may not be the same once it closes.
    const auto saveSettings = getPictureSaveSettings();
    const auto openedExtension = juce::File::createFileWithoutCheckingPath (settings->getValue (SettingsKeys::imagePath))
                                     .getFileExtension();
    auto painted = renderHiRes (true);

    if (painted == nullptr || ! painted->isValid())
    {
        showFileAlert ("Save Image", "The picture could not be painted at full size (there may not be enough memory).");
        return;
    }

    FileChooserRequest request;
    request.title = "Save Image Location";
    request.pattern = "*.jpg;*.jpeg;*.png;*.tif";
    request.startingFile = getDefaultSaveTarget();
    request.saving = true;
    request.warnAboutOverwriting = true;

    auto target = chooseFile (request);

    if (target == juce::File())
        return;

    target = PictureSaver::withExtension (target, openedExtension);

    const auto saved = writePicture (std::move (painted), target, saveSettings);

    if (saved.failed())
    {
        showFileAlert ("Save Image", "The picture could not be saved. " + NativePath::toDisplayText (saved.getErrorMessage()));
        return;
    }

    unsavedChanges = false;

    if (! useImageLocation)
        settings->setValue (SettingsKeys::imagePath, target.getFullPathName());

    if (canvasComponent != nullptr)
        KwTransientNotice::show (*this, canvasComponent->getBounds(), "Saved as \"" + NativePath::toDisplayText (target.getFileName()) + "\"");
}
