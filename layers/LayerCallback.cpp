/*
 * Completes a layer edit by recording the undo snapshot before invalidating the layer.
 */
#include "layers/LayerCallback.h"

#include "layers/Layer.h"

void LayerCallback::layerEdited (Layer& layer)
{
    pushUndoSnapshot();
    layer.invalidate();
}
