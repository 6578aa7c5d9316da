#pragma once

#include "document/PictureDocument.h"
#include "layers/LayerManager.h"

/** The render at full resolution that saving needs.

    Thread: the thread that renders the stack (a worker, or the batch job's one thread); the
    caller makes sure nothing else touches the stack meanwhile.
*/
namespace FullResolutionRender
{
    /** Renders the stack on the document's full-size picture: the stack frees intermediate
        outputs as it goes, the photo layer holds the full-size picture, the layers are told of
        the size change (and of the return afterwards), and the top layer's output is handed
        over. Afterwards the photo layer holds the working picture again and the stack keeps
        intermediate outputs again.
        @returns the painted picture (owned by the caller), or null when the stack has no photo
                 layer, the document no picture, or an output cannot be allocated
    */
    KwRef<KwImageRgbaBytes> render (LayerManager& stack, PictureDocument& document);

    /** The size factor of a render of the stack: max (width, height) / 1024 of the photo
        layer's current picture, 1.0 without one.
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
