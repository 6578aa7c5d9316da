#pragma once

#include "imaging/pixels/KwFloatRect.h"

#include <functional>

class KwImageAlphaByte;
class KwImageRgbaBytes;

/** The record handed down the layer stack during a render.

    A plain value: the stack fills one per render and every layer keeps its own copy of the
    last one it was handed (Layer::getRenderContext). The picture pointers are borrowed; the
    stack and the layers that produced them keep them alive for the length of the render.
*/
struct LayerRenderContext
{
    /** Size factor of the picture being rendered (the preview scale); 1.0 when nothing sets it. */
    float scale = 1.0f;

    /** The picture this layer renders from: the output of the last rendered layer below it;
        null for the photo layer.
    */
    KwImageRgbaBytes* input = nullptr;

    /** Handed down unchanged; nothing in the stack sets it. */
    KwImageRgbaBytes* auxiliaryImage = nullptr;

    /** The photo layer's output (the bottom of the stack). */
    KwImageRgbaBytes* base = nullptr;

    /** The photo layer's change mask, one byte per pixel of the photo. */
    KwImageAlphaByte* changeMask = nullptr;

    /** Copy of the stack's free-intermediate-caches flag. */
    bool freeIntermediateCaches = false;

    /** Set only in the context handed to the layer that renders from the photo's picture in a
        whole render of a stack whose owner lets that picture go afterwards
        (LayerManager::setPhotoMayBePaintedOver): the layer may paint its output over its input.
    */
    bool inputMayBePaintedOver = false;

    /** The mode value a region render passes down; false for whole renders. */
    bool regionMode = false;

    /** True only in renders made for preset thumbnails. */
    bool presetThumbnail = false;

    /** The area to bring up to date, inclusive pixel coordinates; starts empty. */
    KwFloatRect dirtyRect;

    /** Set only in the context handed to the layer whose output is the render's result, for
        the length of its render (LayerManager::setFinishedRowsListener): a layer that paints its
        output top to bottom may call it with the output and the count of rows that will not
        change any more. Layers that do not call it are fine; the listener hears the rest when
        the render returns.
    */
    std::function<void (const KwImageRgbaBytes& output, int finishedRows)> rowsFinished;
};
