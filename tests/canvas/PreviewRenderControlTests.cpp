/*
 * Checks how a preview render moves between threads: the message thread starts a worker, the
 * worker renders the layer, and a message brings the result back to the canvas. The test thread is
 * the message thread, so nothing is handed back until a test runs the loop, and the state in
 * between can be checked without a race. Where a test needs the worker to be busy, it makes the
 * layer hold its render, waits until the worker has entered it, and later opens the gate.
 */
#include "CanvasTestSupport.h"

#include "widgets/KwActivityContainer.h"

#include <thread>

namespace { constexpr int baseRed = 0x20; }

TEST (PreviewRenderControl, RendersOnAWorkerAndHandsBackToTheCanvas)
{
    TestWorkspace workspace;
    ASSERT_TRUE (workspace.control->renderNow());
    EXPECT_TRUE (workspace.control->isRendering());
    ASSERT_NE (workspace.control->getActivityIndicator(), nullptr);
    EXPECT_TRUE (workspace.control->getActivityIndicator()->isCurrentlyModal (false));

    ASSERT_TRUE (workspace.waitForHandBack());
    EXPECT_FALSE (workspace.control->isRendering());
    EXPECT_EQ (workspace.control->getActivityIndicator(), nullptr);
    EXPECT_EQ (workspace.completions, 1);
    EXPECT_EQ (workspace.layer->renderCount.load(), 1);
    EXPECT_EQ (workspace.shownRed(), baseRed + 10);
    // Compares pointers: the canvas shows the very picture that the control holds as its result.
    EXPECT_EQ (workspace.canvas.getImage(), workspace.control->getPreviewResult());
}

TEST (PreviewRenderControl, ARequestWhileOneRunsIsDroppedAndTheHandBackShowsIt)
{
    TestWorkspace workspace;
    // Set before the render starts, since the worker may reach the layer at once.
    workspace.layer->holdRenders = true;
    ASSERT_TRUE (workspace.control->renderNow());
    // Waits until the worker is inside the render, so the change below is sure to come in the
    // middle of it. The time limit makes a failure end the test instead of hanging it.
    ASSERT_TRUE (workspace.layer->entered.wait (10000));

    // The user's change arrives while the worker renders: the layer reports it, the stack asks
    // for a render, and the request is refused.
    const auto startTime = PreviewRenderControl::getRenderStartTime();
    workspace.layer->step = 20;
    // Lets the clock move on, so that a start time wrongly taken again would differ from the saved
    // one.
    juce::Thread::sleep (5);
    workspace.layer->invalidate();
    EXPECT_EQ (workspace.requests, 1);
    EXPECT_FALSE (workspace.control->startPreviewRender (true, nullptr));
    EXPECT_EQ (PreviewRenderControl::getRenderStartTime(), startTime);

    // Cleared before the signal, because the hand-back renders once more on this thread and would
    // otherwise stop at the gate with nobody left to open it.
    workspace.layer->holdRenders = false;
    workspace.layer->gate.signal();
    ASSERT_TRUE (workspace.waitForHandBack());

    // One worker rendered the old step; the hand-back rendered the change on the message thread.
    EXPECT_EQ (workspace.layer->renderCount.load(), 2);
    EXPECT_EQ (workspace.completions, 1);
    EXPECT_EQ (workspace.shownRed(), baseRed + 20);
}

TEST (PreviewRenderControl, QuitDuringARenderJoinsTheWorkerAndDropsItsMessage)
{
    // Held by pointer so that the teardown happens at a chosen line, while the render is still
    // held.
    auto workspace = std::make_unique<TestWorkspace>();
    workspace->layer->holdRenders = true;
    ASSERT_TRUE (workspace->control->renderNow());
    ASSERT_TRUE (workspace->layer->entered.wait (10000));

    // The render ends while the controller is being torn down.
    auto* layer = workspace->layer;
    // The gate has to be opened from another thread, because the reset below blocks this one until
    // the worker has finished.
    std::thread releaser ([layer] { juce::Thread::sleep (50); layer->holdRenders = false; layer->gate.signal(); });

    workspace.reset();
    releaser.join();

    // The completion the worker posted finds nobody and does nothing.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // There is no value to compare: getting here without a crash or a hang is the result.
    SUCCEED();
}

TEST (PreviewRenderControl, BatchJobRefusesEveryRender)
{
    TestWorkspace workspace;
    workspace.control->setBatchRunning();
    EXPECT_FALSE (workspace.control->renderNow());
    // The refusal comes before any state changes, so no indicator is left on screen.
    EXPECT_FALSE (workspace.control->isRendering());
    EXPECT_EQ (workspace.control->getActivityIndicator(), nullptr);
}

TEST (PreviewRenderControl, RequestRectanglesAreClampedToTheWorkingPicture)
{
    TestWorkspace workspace (100, 50);
    // The last pixel is included, so a 100 x 50 picture ends at 99 and 49.
    const KwFloatRect whole (0, 0, 99, 49);
    const KwFloatRect inside (3, 4, 20, 30);
    const KwFloatRect outside (-10, -5, 400, 300);
    const KwFloatRect zeros (0, 0, 0, 0);
    const KwFloatRect emptyRect;

    // No rectangle, an empty one and an all-zero one each ask for the whole picture, and one that
    // reaches outside is cut back to its edges.
    EXPECT_EQ (workspace.control->clampToWorkingPicture (nullptr), whole);
    EXPECT_EQ (workspace.control->clampToWorkingPicture (&emptyRect), whole);
    EXPECT_EQ (workspace.control->clampToWorkingPicture (&zeros), whole);
    EXPECT_EQ (workspace.control->clampToWorkingPicture (&inside), inside);
    EXPECT_EQ (workspace.control->clampToWorkingPicture (&outside), whole);
}

TEST (PreviewRenderControl, RegionRenderIsRefusedWhileAWorkerRuns)
{
    TestWorkspace workspace;
    workspace.layer->holdRenders = true;
    ASSERT_TRUE (workspace.control->renderNow());
    ASSERT_TRUE (workspace.layer->entered.wait (10000));
    EXPECT_FALSE (workspace.control->renderRegionNow ({ 0, 0, 5, 5 }, false));

    workspace.layer->holdRenders = false;
    workspace.layer->gate.signal();
    ASSERT_TRUE (workspace.waitForHandBack());

    workspace.layer->step = 30;
    // Changing the step alone does not tell the layer that its output is out of date.
    workspace.layer->markDirty();
    EXPECT_TRUE (workspace.control->renderRegionNow ({ 0, 0, 5, 5 }, false));
    // A region render runs on the calling thread, so the new colour is there on return, with no
    // hand-back to wait for.
    EXPECT_EQ (workspace.shownRed(), baseRed + 30);
}

TEST (PreviewRenderControl, LogsTheElapsedTime)
{
    struct Capture : juce::Logger
    {
        void logMessage (const juce::String& m) override { lines.add (m); }
        juce::StringArray lines;
    } capture;

    juce::Logger::setCurrentLogger (&capture);
    PreviewRenderControl::logElapsedTime ("Render Complete");
    // The logger is held as a plain pointer, so it must be taken out before the local capture goes
    // out of scope.
    juce::Logger::setCurrentLogger (nullptr);

    ASSERT_EQ (capture.lines.size(), 1);
    // The text is joined to the total without a space. Only the start is compared, since the time
    // differs from run to run.
    EXPECT_TRUE (capture.lines[0].startsWith ("Render CompleteTotal : "));
}
