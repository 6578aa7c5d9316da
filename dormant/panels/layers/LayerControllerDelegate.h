#pragma once

#include "layers/Layer.h"

#include <memory>

/** What the layered-mode layer panel (LayerController) asks of the workspace: new layers, the
    menu of layer types, selection, the layer-preset dialog, and the few workspace services its
    actions need (is a picture open, the layer limit, undo snapshots, the reset to the default
    layers, the canvas focus). Implemented by the workspace controller; every operation has a
    harmless default. Message thread.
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

    /** The selection of the layer panel changed; layer may be null (no effect panel then). */
    virtual void layerSelected (Layer* layer) { (void) layer; }

    /** Adds the display name of every layer type that can be added. */
    virtual void fillLayerTypeMenu (ItemList& list) { (void) list; }

    /** Adds a layer of the given type (categoryIndex is not used). */
    virtual void addLayerOfType (int categoryIndex, int typeIndex) { (void) categoryIndex; (void) typeIndex; }

    /** Opens the dialog that names a preset of the selected layers. */
    virtual void showSaveLayersPresetDialog() {}

    //==============================================================================
    /** True while a picture is open; the panel ignores its buttons and the mouse otherwise. */
    virtual bool hasOpenPicture() { return false; }

    /** The most effect layers the panel lets the user make; negative for no limit. */
    virtual int getMaxLayerCount() { return 10; }

    /** Pushes an undo snapshot of the whole stack. */
    virtual void pushUndoSnapshot() {}

    /** A visibility switch changed nothing above its layer: the next preview render may skip
        its work.
    */
    virtual void setRenderPending() {}

    /** Starts a fresh project from the photo with the start-up or default layers ("Reset Layers"). */
    virtual void resetLayers() {}

    /** Whether the panel offers "Save Layers as Defaults". */
    virtual bool offersSaveLayersAsDefaults() { return false; }

    /** Stores the current stack as the start-up layers. */
    virtual void defineCurrentSettingsAsDefaults() {}

    /** Gives the keyboard focus to the canvas. */
    virtual void grabCanvasFocus() {}
};
