#pragma once

class Layer;

/** Told by the layer panel when the layers or their selection change (the layer fun-stuff
    placement tool listens). Owns nothing. Message thread only.
*/
class LayerChangedDelegate
{
public:
    virtual ~LayerChangedDelegate() = default;

    /** The layers or the selection changed; layer is the row's layer, or null for a change of
        the whole list. Nothing by default.
    */
    virtual void layerChanged (Layer* layer) { (void) layer; }
};
