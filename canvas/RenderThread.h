#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** The preview render worker ("Rendering..."): runs one job, then posts one completion to the
    message thread.

    The job runs on the worker and must touch no component. The completion is posted with
    MessageManager::callAsync; it is the caller's to guard (capture a WeakReference to its owner),
    so a completion that arrives after its owner is gone does nothing.

    Stopping never kills: stopAndWait asks the job to end (threadShouldExit) and joins it,
    however long the job takes to see it.
*/
class RenderThread : public juce::Thread
{
public:
    /** @param job         the work, on the worker
        @param completion  posted to the message thread once the job has returned
    */
    RenderThread (std::function<void()> job, std::function<void()> completion);

    /** Stops and joins the worker. */
    ~RenderThread() override;

    /** Asks the worker to end and waits for it without a time limit. */
    void stopAndWait();

    void run() override;

private:
    std::function<void()> job;
    std::function<void()> completion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderThread)
};
