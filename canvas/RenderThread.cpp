/*
 * Runs one callable on a worker, then queues a second for the message loop, even when a stop was
 * requested meanwhile.
 */
#include "canvas/RenderThread.h"

RenderThread::RenderThread (std::function<void()> jobToRun, std::function<void()> completionToPost)
    : juce::Thread ("Rendering..."),
      job (std::move (jobToRun)),
      completion (std::move (completionToPost))
{
}

RenderThread::~RenderThread()
{
    // Joined while job and completion still exist, since run() reads both.
    stopAndWait();
}

void RenderThread::stopAndWait()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void RenderThread::run()
{
    if (job != nullptr)
        job();

    if (completion != nullptr)
        juce::MessageManager::callAsync (completion);
}
