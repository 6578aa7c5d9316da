/*
 * These jobs run work supplied by their creator behind a busy overlay: run executes on the worker
 * and passes the job's public fields to a stored callable or interface. The fields are read only
 * once run executes, so set them before starting the job.
 */
#include "canvas/ActivityJobs.h"

RenderHiResActivityThread::RenderHiResActivityThread (WorkspaceHost& workspace, Render work)
    : ThreadedActivityWindow (workspace, "Rendering..."), render (std::move (work))
{
}

void RenderHiResActivityThread::run()
{
    // Calling an empty std::function throws std::bad_function_call, so this check turns a missing
    // render into a job that simply ends.
    if (render != nullptr)
        render();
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
    // The writer is a borrowed pointer, so it must stay alive until the worker returns.
    if (writer != nullptr)
        writer->saveImageAndLaunchApp (baseName, executablePath);
}

void SaveFileActivityWindow::jobFinished()
{
    // The writer used to remove the busy overlay from the worker; that belongs here.
    host.hideActivityIndicator();
}
