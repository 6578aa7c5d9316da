/*
 * Runs preview renders of a layer stack on a worker thread and brings the result to the canvas on
 * the message thread. A start puts up the modal overlay and launches the worker; its completion
 * comes back to renderFinished, which renders the stack again, shows the picture, removes the
 * overlay and joins the worker. The existence of the worker is the lock: while it is there,
 * further previews and region renders are refused. Stopping early drops the worker, which turns a
 * late completion into a no-op.
 */
#include "canvas/PreviewRenderControl.h"

#include "canvas/GenericAppDocument.h"
#include "canvas/RenderThread.h"
#include "layers/LayerManager.h"
#include "widgets/KwActivityContainer.h"

#include <atomic>

namespace
{
    // One clock for the whole process, shared by every control and the static log call, so
    // whichever render started last sets the time that is measured.
    std::atomic<juce::int64> renderStartTime { 0 };
}

void WorkspaceHost::onRenderComplete()
{
    PreviewRenderControl::logElapsedTime ("Render Complete");
}

//==============================================================================
PreviewRenderControl::PreviewRenderControl (LayerManager& stackToRender, PreviewRenderHost& workspace)
    : stack (stackToRender), host (workspace)
{
}

PreviewRenderControl::~PreviewRenderControl()
{
    stopAndJoin();
    hideActivityIndicator();
}

juce::int64 PreviewRenderControl::getRenderStartTime() noexcept
{
    return renderStartTime.load();
}

void PreviewRenderControl::logElapsedTime (const juce::String& label)
{
    const auto elapsed = (double) (juce::Time::currentTimeMillis() - renderStartTime.load()) / 1000.0;
    juce::Logger::writeToLog (label + "Total : " + juce::String (elapsed));
}

void PreviewRenderControl::setRendering (bool isNowRendering) noexcept
{
    // Only the change from idle to rendering restarts the clock; repeating true during a render
    // keeps its start time.
    if (isNowRendering && ! rendering)
        renderStartTime = juce::Time::currentTimeMillis();

    rendering = isNowRendering;
}

KwFloatRect PreviewRenderControl::clampToWorkingPicture (const KwFloatRect* rect) const
{
    const auto* working = host.getWorkingPicture();
    // Coordinates are inclusive, so a picture 800 wide ends at 799. Without a picture the result
    // is the single point 0, 0.
    const float w = working != nullptr ? (float) working->getWidth() - 1.0f : 0.0f;
    const float h = working != nullptr ? (float) working->getHeight() - 1.0f : 0.0f;
    const KwFloatRect whole (0.0f, 0.0f, w, h);

    if (rect == nullptr || rect->isEmpty())
        return whole;

    KwFloatRect r = *rect;
    // Each edge is limited on its own: with w = 799, a span of 700 to 900 becomes 700 to 799, and
    // one wholly to the right collapses to 799 to 799.
    r.left = juce::jlimit (0.0f, w, r.left);
    r.right = juce::jlimit (0.0f, w, r.right);
    r.top = juce::jlimit (0.0f, h, r.top);
    r.bottom = juce::jlimit (0.0f, h, r.bottom);
    return r;
}

bool PreviewRenderControl::startPreviewRender (bool showBusyOverlay, const KwFloatRect* rect)
{
    host.stopRenderTimers();
    const auto area = clampToWorkingPicture (rect);

    if (batchRunning || worker != nullptr)
        return false;

    // Only a render that starts restarts the clock; a refused request leaves the running one's.
    renderStartTime = juce::Time::currentTimeMillis();
    rendering = true;

    if (auto* canvas = host.getCanvas())
        canvas->repaint();

    // This creates the overlay even when it is not to be shown, and the modal check below relies
    // on that. The host's request is consumed first, whatever showBusyOverlay says.
    showActivityIndicator ("Rendering...", host.consumeRenderRequest() && showBusyOverlay);

    if (! overlay->isCurrentlyModal (false))
    {
        if (host.consumeRenderRequest())
            host.beginModal (*overlay, true);
        else
            overlay->enterModalState (false);
    }

    stack.setFreeIntermediateCaches (false);

    // The worker gets copies: area by value, since the caller's rectangle may be gone when the
    // render runs, and a weak reference for the completion, since this object may be gone by then.
    juce::WeakReference<PreviewRenderControl> owner (this);
    auto* stackToRender = &stack;
    const auto generation = ++workerGeneration;

    worker = std::make_unique<RenderThread> (
        [stackToRender, area] { stackToRender->renderLayers (&area, false, false); },
        [owner, generation]
        {
            if (auto* control = owner.get())
                control->renderFinished (generation);
        });

    worker->startThread();
    return true;
}

void PreviewRenderControl::renderFinished (std::uint64_t generation)
{
    // If worker 1 was stopped and worker 2 started, a late completion carrying 1 must not take
    // down the overlay and worker of 2.
    if (worker == nullptr || generation != workerGeneration)
        return;

    takeRenderedPreview();

    if (overlay != nullptr)
        host.endModal (*overlay);

    hideActivityIndicator();
    rendering = false;

    // The worker is kept until the picture has been taken, so calls made meanwhile cannot start
    // another render. It is gone before the host is told, so the host may start the next one from
    // onRenderComplete.
    worker->stopAndWait();
    worker.reset();

    host.onRenderComplete();
}

void PreviewRenderControl::takeRenderedPreview()
{
    stack.setFreeIntermediateCaches (false);
    auto result = stack.renderLayers (nullptr, false, false);

    if (result == nullptr)
    {
        host.onRenderFailed();
        return;
    }

    previewResult = host.pictureToShow (std::move (result), nullptr);

    if (auto* canvas = host.getCanvas())
        canvas->setImage (previewResult);
}

bool PreviewRenderControl::renderRegionNow (const KwFloatRect& rect, bool mode)
{
    // The worker renders this same stack, so the two must not overlap.
    if (worker != nullptr)
        return false;

    stack.setFreeIntermediateCaches (false);
    auto result = stack.renderLayers (&rect, mode, false);

    if (result == nullptr)
    {
        host.onRenderFailed();
        return false;
    }

    const auto rendered = clampToWorkingPicture (&rect);
    previewResult = host.pictureToShow (std::move (result), &rendered);

    if (auto* canvas = host.getCanvas())
    {
        // Compares picture objects, not contents: if the canvas already holds this one, only the
        // region needs refreshing, while a different object has to be set as a whole.
        if (canvas->getImage() != previewResult.get())
            canvas->setImage (previewResult);
        else
            canvas->updateImageRegion (rect);
    }

    return true;
}

void PreviewRenderControl::stopAndJoin()
{
    if (worker == nullptr)
        return;

    worker->stopAndWait();
    worker.reset();

    // renderFinished will not run its clean-up for a dropped worker, so the modal state must end
    // here or the overlay would keep blocking input. The overlay itself stays until
    // hideActivityIndicator.
    if (overlay != nullptr && overlay->isCurrentlyModal (false))
        overlay->exitModalState (0);

    rendering = false;
}

//==============================================================================
void PreviewRenderControl::showActivityIndicator (const juce::String& text, bool show)
{
    if (overlay == nullptr)
        overlay = std::make_unique<KwActivityContainer>();

    if (! show)
        return;

    if (auto* canvas = host.getCanvas())
    {
        canvas->addAndMakeVisible (*overlay);
        overlay->setCentrePosition (canvas->getWidth() / 2, canvas->getHeight() / 2);
    }

    overlay->setText (text);
    overlay->startSpinning();
}

void PreviewRenderControl::hideActivityIndicator()
{
    if (overlay == nullptr)
        return;

    if (auto* parent = overlay->getParentComponent())
        parent->removeChildComponent (overlay.get());

    overlay.reset();
}
