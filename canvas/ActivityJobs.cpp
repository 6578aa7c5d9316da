#include "canvas/ActivityJobs.h"

#include "layers/LayerManager.h"

RenderHiResActivityThread::RenderHiResActivityThread (WorkspaceHost& workspace, LayerManager& stackToRender,
                                                      KwRef<KwImageRgbaBytes> working, bool rerender)
    : ThreadedActivityWindow (workspace, "Rendering..."),
      stack (stackToRender),
      workingPicture (std::move (working)),
      rerenderPreview (rerender)
{
}

void RenderHiResActivityThread::run()
{
    fullResult = stack.renderLayers (nullptr, false, true);

    auto* photo = stack.getImageLayer();
    stack.notifyImageSizeRestored (workingPicture.get(), photo != nullptr ? photo->getPicture() : nullptr);

    if (rerenderPreview)
    {
        stack.setFreeIntermediateCaches (false);

        if (photo != nullptr)
            photo->setPicture (workingPicture);

        previewResult = stack.renderLayers (nullptr, false, false);
    }
}

//==============================================================================
SavePresetActivityWindow::SavePresetActivityWindow (WorkspaceHost& workspace, Writer presetWriter)
    : ThreadedActivityWindow (workspace, "Saving Preset..."), writer (std::move (presetWriter))
{
}

void SavePresetActivityWindow::run()
{
    if (writer != nullptr)
        writer (presetName, flag);
}

SaveProjectActivityWindow::SaveProjectActivityWindow (WorkspaceHost& workspace, Writer projectWriter)
    : ThreadedActivityWindow (workspace, "Saving Project..."), writer (std::move (projectWriter))
{
}

void SaveProjectActivityWindow::run()
{
    if (writer != nullptr)
        writer (projectPath);
}

SaveFileActivityWindow::SaveFileActivityWindow (WorkspaceHost& workspace, SendToPictureWriter* sendTo)
    : ThreadedActivityWindow (workspace, "Saving..."), writer (sendTo)
{
}

void SaveFileActivityWindow::run()
{
    if (writer != nullptr)
        writer->saveImageAndLaunchApp (baseName, executablePath);
}

void SaveFileActivityWindow::jobFinished()
{
    // The writer used to remove the busy overlay from the worker; that belongs here.
    host.hideActivityIndicator();
}
