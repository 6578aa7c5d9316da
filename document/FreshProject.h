#pragma once

#include "document/PictureDocument.h"
#include "layers/LayerManager.h"

/** Puts the document's picture under the effect layer: the engine side of a fresh project.

    The working picture is (re)made from the full-size picture, layer 0 becomes a photo layer
    holding it (the one there, or a new one), every effect prototype is told that its source
    changed, and the stack gets effect type 0 when it has no effect layer (an effect layer
    already there keeps its type and settings and is marked dirty). Showing the picture,
    clearing the undo stack and starting a preview are the caller's.

    Thread: the message thread (or the batch job's one thread).
*/
namespace FreshProject
{
    /** @param document   the open document (its full-size picture must exist)
        @param stack      the layer stack to set up
        @param callback   the owner given to the layers (usually the controller, or the document)
        @param afterCrop  passed to Layer::sourceChanged
        @returns false, changing nothing, when the document has no full-size picture (an empty
                 picture included) or the working picture cannot be made
    */
    bool start (PictureDocument& document, LayerManager& stack, LayerCallback* callback, bool afterCrop = false);
}
