#pragma once

#include "dormant/tools/LayerChangedDelegate.h"

class Layer;

/** What a layer fun-stuff placement tool asks of the layer panel: the selection lives in the
    layers (Layer::isSelected) and is changed only here. Implemented by the layer panel; borrowed.
    Message thread only.
*/
class KwLayerPanelAccess
{
public:
    virtual ~KwLayerPanelAccess() = default;

    /** Selects layer's row (toggle: Ctrl adds or removes it); null deselects everything. */
    virtual void selectLayer (Layer* layer, bool toggle) = 0;

    /** Deletes layer from the stack (its row goes with it). */
    virtual void removeLayer (Layer* layer) = 0;

    virtual void addLayerChangedDelegate (LayerChangedDelegate* listener) = 0;
    virtual void removeLayerChangedDelegate (LayerChangedDelegate* listener) = 0;
};
