#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"
#include "layers/LayerManager.h"

/** The render at full resolution that saving needs, written once for the batch job and the
    window.

    A Job has three steps. Its constructor (on the thread that owns the stack) gives the photo
    layer the effect layer's full-size input, tells the layers of the size change and lets the
    stack free intermediate outputs as it goes. run() (on the thread that renders: the window's
    activity worker, or the batch job's one thread) renders the stack and takes the top layer's
    output, tells the layers the working size is back, and, when asked, renders a fresh preview
    at the working size. finish() (back on the owning thread; the destructor runs it too) makes
    sure the photo layer holds the working picture and the stack keeps its outputs again.

    Between the constructor and finish() nothing but run() may touch the stack; the caller makes
    sure of that (the window holds its modal status window over the canvas meanwhile).
*/
namespace FullResolutionRender
{
    class Job
    {
    public:
        /** Swaps the full-size input in.
            @param stack           the stack to render (photo at layer 0); borrowed
            @param workingPicture  the picture the photo layer holds again afterwards
            @param fullSize        the document's full-size picture
        */
        Job (LayerManager& stack, KwRef<KwImageRgbaBytes> workingPicture, KwRef<KwImageRgbaBytes> fullSize);

        /** finish(). */
        ~Job();

        Job (const Job&) = delete;
        Job& operator= (const Job&) = delete;

        /** False when the stack has no photo layer or a picture is missing: run() then does
            nothing and the stack was left as it was.
        */
        bool isReady() const noexcept { return photo != nullptr; }

        /** Renders at full resolution (and the preview afterwards when rerenderPreview is set).
            Once per job; on the rendering thread.
        */
        void run (bool rerenderPreview);

        /** Puts the working picture back into the photo layer and stops freeing intermediate
            outputs; once run has ended. Later calls do nothing.
        */
        void finish();

        /** The painted picture at full size (no layer keeps it), or null when the render failed. */
        KwRef<KwImageRgbaBytes> takeResult() noexcept { return std::move (result); }

        /** The preview rendered after the full render (shared with its layer), or null. */
        KwRef<KwImageRgbaBytes> takePreviewResult() noexcept { return std::move (previewResult); }

    private:
        LayerManager& stack;
        StaticImageLayer* photo = nullptr;
        KwRef<KwImageRgbaBytes> working, fullInput;
        KwRef<KwImageRgbaBytes> result, previewResult;
        bool finished = false;
    };

    /** The whole job on the calling thread, without a preview afterwards (the batch job).
        @returns the painted picture (owned by the caller), or null when the stack has no photo
                 layer, a picture is missing, or an output cannot be allocated
    */
    KwRef<KwImageRgbaBytes> render (LayerManager& stack, KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSize);

    /** The size factor of a render of the stack: max (width, height) / 1024 of the photo
        layer's current picture, 1.0 without one. Safe on the rendering thread.
    */
    float scaleFor (const LayerManager& stack);

    /** A LayerManagerCallback with the render scale of scaleFor and nothing else: the owner of a
        stack that is rendered without a window (the batch job).
    */
    class StackOwner : public LayerManagerCallback
    {
    public:
        explicit StackOwner (const LayerManager& stackToUse) : stack (stackToUse) {}
        float getPreviewScale() override { return scaleFor (stack); }

    private:
        const LayerManager& stack;
    };
}
