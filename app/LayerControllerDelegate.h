#pragma once

#include "layers/Layer.h"

#include <memory>

/** What the layered-mode layer panel asks of the workspace: new layers, the menu of layer types,
    selection and the layer-preset dialog. Every operation has an empty default. Message thread.
*/
class LayerControllerDelegate
{
public:
    /** A list that the layer-type menu is filled into. */
    struct ItemList
    {
        virtual ~ItemList() = default;
        virtual void addItem (const juce::String& text) = 0;
    };

    virtual ~LayerControllerDelegate() = default;

    /** A new, randomised layer of the prototype's type wired to the workspace; null on failure.
        The caller takes ownership.
    */
    virtual std::unique_ptr<Layer> createLayer (const Layer& prototype) { (void) prototype; return {}; }

    /** The selection of the layer panel changed; layer may be null. */
    virtual void layerSelected (Layer* layer) { (void) layer; }

    /** Adds the display name of every layer type that can be added. */
    virtual void fillLayerTypeMenu (ItemList& list) { (void) list; }

    /** Adds a layer of the given type (categoryIndex is not used). */
    virtual void addLayerOfType (int categoryIndex, int typeIndex) { (void) categoryIndex; (void) typeIndex; }

    /** Opens the dialog that names a preset of the selected layers. */
    virtual void showSaveLayersPresetDialog() {}
};
