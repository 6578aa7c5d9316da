#pragma once

#include "imaging/pixels/KwFloatRect.h"

/** The interface through which the layer stack reaches its owner. Every operation has an empty
    default. Called on the message thread, except getPreviewScale, which the render also calls
    on the thread that renders.
*/
class LayerManagerCallback
{
public:
    virtual ~LayerManagerCallback() = default;

    /** Starts a preview render.
        @param showBusyOverlay  cover the canvas with the busy overlay while it runs
        @param rect             the area to render in inclusive pixel coordinates, or null for the
                                whole picture; borrowed for the length of the call
    */
    virtual void startPreviewRender (bool showBusyOverlay, const KwFloatRect* rect) { (void) showBusyOverlay; (void) rect; }

    /** A render request that honours the manual-redraw setting; arguments as startPreviewRender. */
    virtual void requestAutoRender (bool showBusyOverlay, const KwFloatRect* rect) { (void) showBusyOverlay; (void) rect; }

    /** The size factor of preview renders; 1.0 by default. */
    virtual float getPreviewScale() { return 1.0f; }

    /** The selected layer changed. */
    virtual void layerSelectionChanged() {}

    /** Layers are about to be added to, moved in or taken out of the stack: a render that reads
        the stack on another thread must end before this returns. Message thread.
    */
    virtual void layersWillChange() {}
};
