#pragma once

#include "canvas/WorkspaceHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KwActivityContainer;

/** A long job the user waits for: it runs on a worker ("Activity Window") while a modal status
    window with a spinner and a line of text covers the canvas.

    Construction puts the status window up (replacing the preview's busy overlay) and makes it
    modal; runTask starts the worker, serves the message loop inside the status window's modal
    loop, polling the worker every 50 ms, and returns on the message thread once the worker has
    ended. The worker is never killed: ending the job asks it to stop and joins it.

    The job (run) works on the worker and must touch no component; its results are read by the
    creator after runTask returns. jobFinished runs on the message thread after the worker ended,
    for interface steps a job needs.
*/
class ThreadedActivityWindow : public juce::Thread,
                               private juce::Timer
{
public:
    /** @param host     the workspace (not owned; it must outlive this object)
        @param message  the status line ("Saving...")
    */
    ThreadedActivityWindow (WorkspaceHost& host, const juce::String& message);

    /** Joins a worker still running, then takes the status window off the canvas. */
    ~ThreadedActivityWindow() override;

    /** Replaces the status text and shows it. Message thread. */
    void setStatusMessage (const juce::String& text);

    /** The status text (safe on any thread). */
    juce::String getStatusMessage() const;

    /** Runs the job on the worker under the modal status window; message thread.
        @returns true when the modal loop ended because the job did
    */
    bool runTask();

    /** The status window (owned), for tests and the owner's placement. */
    KwActivityContainer& getStatusWindow() noexcept { return *statusWindow; }

protected:
    /** On the message thread, once the worker has ended and the status window is down. */
    virtual void jobFinished() {}

    WorkspaceHost& host;

private:
    std::unique_ptr<KwActivityContainer> statusWindow;
    juce::String statusText;
    mutable juce::CriticalSection statusLock;

    void timerCallback() override;
    void stopAndWait();
    void takeStatusWindowDown();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreadedActivityWindow)
};
