#pragma once

#include "canvas/WorkspaceHost.h"
#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class GenericAppDocument;
class KwActivityContainer;
class LayerManager;
class RenderThread;

/** What the preview render control needs of the workspace beyond WorkspaceHost (the controller
    implements it). Every operation is called on the message thread.
*/
class PreviewRenderHost : public WorkspaceHost
{
public:
    /** The working picture (the stack's photo at preview size), or null. */
    virtual KwImageRgbaBytes* getWorkingPicture() = 0;

    /** A render is being asked for: the deferred work that a render replaces stops. */
    virtual void stopRenderTimers() {}

    /** The one-shot "render pending" flag of the dormant layer panel: true when no request is
        pending; otherwise clears the pending request and answers false (the overlay then stays
        off and the framework, not the workspace, makes it modal). */
    virtual bool consumeRenderRequest() { return true; }

    /** A render gave no picture (a failure): the canvas keeps the last good preview. */
    virtual void onRenderFailed() {}

    /** The stack's picture is about to become the preview result and reach the canvas.
        @param rendered  the stack's picture (the top layer's cache, which later renders reuse:
                         it must not be drawn on)
        @param region    what was rendered (inclusive working-picture pixels, clamped to the
                         picture), or null for the whole picture
        @returns the picture to show: rendered itself (the default), or one the workspace drew
                 from it (a plug-in host keeps its picture outside the host's selection); the
                 same object from one region render to the next, so a region only updates it
    */
    virtual KwRef<KwImageRgbaBytes> pictureToShow (KwRef<KwImageRgbaBytes> rendered, const KwFloatRect* region)
    {
        (void) region;
        return rendered;
    }
};

/** Starts, refuses and hands back preview renders of the workspace's layer stack.

    One preview render runs at a time, on a RenderThread, under the busy overlay ("Rendering...")
    that is modal while it runs. A request that arrives meanwhile, or after the batch job started,
    is dropped, not queued; the hand-back renders the stack once more on the message thread, so
    what a dropped request would have shown is picked up there (every unchanged layer returns its
    cache). The hand-back shows the result on the canvas, removes the overlay and joins the worker.

    Quitting: stopAndJoin (also run by the destructor) asks a running worker to stop and joins it,
    and its completion, still queued, finds no owner and does nothing. The owner calls it before
    the stack and the canvas are destroyed.

    Message thread only; the worker renders the stack and touches nothing else.
*/
class PreviewRenderControl
{
public:
    /** @param stack  the stack to render (not owned; it must outlive this object)
        @param host   the workspace (not owned; it must outlive this object)
    */
    PreviewRenderControl (LayerManager& stack, PreviewRenderHost& host);

    /** stopAndJoin, then removes the overlay. */
    ~PreviewRenderControl();

    /** Starts a preview render of rect (inclusive pixels of the working picture; null, empty or
        four zeros for the whole picture, else clamped to it), with the busy overlay when
        showBusyOverlay (and the layer panel asked for one). Refused while a render runs or once
        the batch job runs: nothing happens then but the deferred work stopping.
        @returns true when a render was started
    */
    bool startPreviewRender (bool showBusyOverlay, const KwFloatRect* rect);

    /** startPreviewRender (true, null). */
    bool renderNow() { return startPreviewRender (true, nullptr); }

    /** Renders the stack on the message thread (what changed since the worker started) and shows
        the result on the canvas. A failed render keeps the last good preview.
    */
    void takeRenderedPreview();

    /** The synchronous render the tools ask for: renders rect of the stack on the message thread
        and copies that region to the canvas. Refused while a preview render runs.
        @returns true when it rendered
    */
    bool renderRegionNow (const KwFloatRect& rect, bool mode);

    /** Asks a running worker to stop, joins it and forgets it; its completion will do nothing. */
    void stopAndJoin();

    //==============================================================================
    /** The busy overlay: created when missing; with show, placed centred on the canvas with text
        and a turning wheel.
    */
    void showActivityIndicator (const juce::String& text, bool show);

    /** Removes and deletes the busy overlay, when there is one. */
    void hideActivityIndicator();

    /** The busy overlay, or null. */
    KwActivityContainer* getActivityIndicator() const noexcept { return overlay.get(); }

    //==============================================================================
    /** True from the start of a preview (or full-resolution) render to its clean-up. */
    bool isRendering() const noexcept { return rendering; }
    /** Marks a render the workspace runs itself (the full-resolution one) as running or ended;
        one that starts restarts the clock its "Render Complete" line measures from.
    */
    void setRendering (bool isNowRendering) noexcept;

    /** True while a preview worker exists. */
    bool isRenderRunning() const noexcept { return worker != nullptr; }

    /** Refuses every later preview render (the batch job runs); never cleared. */
    void setBatchRunning() noexcept { batchRunning = true; }
    bool isBatchRunning() const noexcept { return batchRunning; }

    /** The stack's picture after the last preview or region render (shared with its layer). */
    KwImageRgbaBytes* getPreviewResult() const noexcept { return previewResult.get(); }
    void setPreviewResult (KwRef<KwImageRgbaBytes> result) noexcept { previewResult = std::move (result); }

    /** The rectangle a request of rect renders: clamped to the working picture, the whole picture
        for null, empty or four zeros.
    */
    KwFloatRect clampToWorkingPicture (const KwFloatRect* rect) const;

    /** The wall-clock start of the last render that started (a preview, or one the workspace
        marked with setRendering), in milliseconds. */
    static juce::int64 getRenderStartTime() noexcept;

    /** Writes label, "Total : " and the seconds since the last render started to the logger. */
    static void logElapsedTime (const juce::String& label);

private:
    LayerManager& stack;
    PreviewRenderHost& host;
    std::unique_ptr<RenderThread> worker;
    std::unique_ptr<KwActivityContainer> overlay;
    KwRef<KwImageRgbaBytes> previewResult;
    bool rendering = false;
    bool batchRunning = false;
    /** Counts started workers: a completion posted by a worker that was stopped and replaced
        since is told apart from the running one's. */
    std::uint64_t workerGeneration = 0;

    void renderFinished (std::uint64_t generation);

    JUCE_DECLARE_WEAK_REFERENCEABLE (PreviewRenderControl)
    JUCE_DECLARE_NON_COPYABLE (PreviewRenderControl)
};
