/*
 * Tests jobs that run on a worker thread while a modal status window is shown on the canvas.
 * Creating a job already opens the window and removes the busy overlay; runTask then starts the
 * worker, waits for it and closes the window before it returns. The helper classes note on which
 * thread the work ran, and the tests read those notes after runTask.
 */
#include "CanvasTestSupport.h"

#include "canvas/ActivityJobs.h"

namespace
{
    class SleepingJob : public ThreadedActivityWindow
    {
    public:
        SleepingJob (WorkspaceHost& workspace, int ms) : ThreadedActivityWindow (workspace, "Working..."), sleepMs (ms) {}

        void run() override
        {
            ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            juce::Thread::sleep (sleepMs);
            done = true;
        }

        int sleepMs;
        // Starts as true, so a run that never took place fails the test instead of passing it.
        std::atomic<bool> ranOnMessageThread { true };
        std::atomic<bool> done { false };
    };

    class RecordingSendTo : public SendToPictureWriter
    {
    public:
        void saveImageAndLaunchApp (const juce::String& base, const juce::String& exe) override
        {
            onWorker = ! juce::MessageManager::getInstance()->isThisTheMessageThread();
            seen = base + "|" + exe;
        }

        std::atomic<bool> onWorker { false };
        // A plain string without a lock: the worker writes it and the test reads it after runTask
        // has ended the thread.
        juce::String seen;
    };
}

TEST (ThreadedActivityWindow, RunsTheJobOnAWorkerUnderAModalStatusWindow)
{
    for (int ms : { 0, 150 })   // a job that ends before the first poll still ends the loop
    {
        TestWorkspace workspace;
        SleepingJob job (workspace, ms);
        EXPECT_TRUE (job.getStatusWindow().isCurrentlyModal (false));
        EXPECT_EQ (job.getStatusWindow().getParentComponent(), &workspace.canvas);
        EXPECT_EQ (job.getStatusWindow().getText(), "Working...");

        EXPECT_TRUE (job.runTask());
        EXPECT_TRUE (job.done.load());
        EXPECT_FALSE (job.ranOnMessageThread.load());
        EXPECT_FALSE (job.isThreadRunning());
        EXPECT_FALSE (job.getStatusWindow().isCurrentlyModal (false));
        EXPECT_FALSE (job.getStatusWindow().isVisible());
    }
}

TEST (ThreadedActivityWindow, ReplacesTheBusyOverlay)
{
    TestWorkspace workspace;
    workspace.control->showActivityIndicator ("Rendering...", true);
    ASSERT_NE (workspace.control->getActivityIndicator(), nullptr);

    SleepingJob job (workspace, 0);
    EXPECT_EQ (workspace.control->getActivityIndicator(), nullptr);
}

TEST (ThreadedActivityWindow, SendToWriterRunsOnTheWorkerAndTheOverlayGoesAfterwards)
{
    TestWorkspace workspace;
    RecordingSendTo writer;

    SaveFileActivityWindow job (workspace, &writer);
    job.baseName = "Coffee";
    job.executablePath = "/usr/bin/true";
    // Counted after the job is built, so a hide caused by its constructor is left out and the
    // single hide belongs to runTask.
    const int hidesBefore = workspace.overlayHides;
    EXPECT_TRUE (job.runTask());

    EXPECT_TRUE (writer.onWorker.load());
    EXPECT_EQ (writer.seen, "Coffee|/usr/bin/true");
    EXPECT_EQ (workspace.overlayHides, hidesBefore + 1);

    // Without a writer there is nothing to save, and the task still has to end with true.
    SaveFileActivityWindow nothing (workspace, nullptr);
    EXPECT_TRUE (nothing.runTask());
}

TEST (ThreadedActivityWindow, HiResRenderRunsItsWorkOnTheWorkerUnderSaving)
{
    TestWorkspace workspace;
    std::atomic<bool> onWorker { false };
    juce::String statusWhileRunning;

    RenderHiResActivityThread job (workspace, [&]
    {
        onWorker = ! juce::MessageManager::getInstance()->isThisTheMessageThread();
        juce::Thread::sleep (80);   // past the first poll, which shows the status text
    });

    EXPECT_EQ (job.getStatusMessage(), "Rendering...");
    // Set before runTask, so the status recorded at the end must be this text and not the initial
    // one.
    job.setStatusMessage ("Saving...");
    EXPECT_TRUE (job.runTask());
    EXPECT_TRUE (onWorker.load());
    EXPECT_EQ (workspace.lastStatusAtEnd, "Saving...");
}
