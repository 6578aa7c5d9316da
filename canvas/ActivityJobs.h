#pragma once

#include "canvas/ThreadedActivityWindow.h"

#include <functional>

/** The full-resolution render ("Rendering...", shown as "Saving..."): runs the render it is given
    on the worker. The render is the document's full-resolution job (it renders the stack whose
    photo layer holds the full-size picture and, when asked, the preview at the working size
    afterwards); it touches no component. Its results are read after runTask.
*/
class RenderHiResActivityThread : public ThreadedActivityWindow
{
public:
    using Render = std::function<void()>;

    /** @param render  the work done on the worker (not null) */
    RenderHiResActivityThread (WorkspaceHost& host, Render render);

    void run() override;

private:
    Render render;
};

/** Writes a preset ("Saving Preset..."). The writer runs on the worker and must touch no
    component: it writes files only.
*/
class SavePresetActivityWindow : public ThreadedActivityWindow
{
public:
    using Writer = std::function<void (const juce::String& presetName, bool flag)>;

    SavePresetActivityWindow (WorkspaceHost& host, Writer writer);

    bool flag = false;
    juce::String presetName;

    void run() override;

private:
    Writer writer;
};

/** Writes a project ("Saving Project..."); nothing without a writer. The writer runs on the worker
    and must touch no component.
*/
class SaveProjectActivityWindow : public ThreadedActivityWindow
{
public:
    using Writer = std::function<void (const juce::String& projectPath)>;

    SaveProjectActivityWindow (WorkspaceHost& host, Writer writer);

    juce::String projectPath;

    void run() override;

private:
    Writer writer;
};

/** Saves the painted picture for another application and starts it (the send-to controller
    implements it). Runs on a worker: it writes the file and starts the program, and touches no
    component.
*/
class SendToPictureWriter
{
public:
    virtual ~SendToPictureWriter() = default;

    /** Writes the picture as baseName.png (or baseName(n).png) and starts executablePath with it. */
    virtual void saveImageAndLaunchApp (const juce::String& baseName, const juce::String& executablePath) = 0;
};

/** Saves the picture handed to another application ("Saving..."); nothing without a writer. The
    busy overlay is removed on the message thread after the writer has returned.
*/
class SaveFileActivityWindow : public ThreadedActivityWindow
{
public:
    /** @param writer  the send-to controller (not owned), or null */
    SaveFileActivityWindow (WorkspaceHost& host, SendToPictureWriter* writer);

    juce::String baseName;
    juce::String executablePath;

    void run() override;

protected:
    void jobFinished() override;

private:
    SendToPictureWriter* writer;
};
