#pragma once

#include "imaging/stored/KwPropertySet.h"
#include "layers/Layer.h"
#include "layers/LayerCallback.h"
#include "layers/LayerManagerCallback.h"
#include "layers/LayerStorageOptions.h"
#include "layers/StaticImageLayer.h"
#include "platform/ThreadChecks.h"

#include <memory>
#include <vector>

/** The ordered stack of layers that makes the painted picture.

    Index 0 is the photo layer (StaticImageLayer); the layers above it are effect layers. The
    stack renders bottom-up, each rendered layer taking the output of the one below as its input;
    its picture is the output of its topmost rendered layer (no blending). It marks layers dirty
    when something below them changes, asks its owner for renders through LayerManagerCallback,
    creates layers by class name from the prototype registries, and saves itself into and
    restores itself from a KwPropertySet.

    The stack owns its layers. Operations that take a layer take a std::unique_ptr by rvalue
    reference and move from it only when the layer is taken; a registered prototype is refused
    (the caller adds an instance made from it instead). Every layer taken gets this stack as
    its manager.

    Threads: renderLayers runs on a render worker or on the message thread; everything else on
    the thread that made the stack (the message thread for the workspace's; a worker's own for
    a private stack it renders with). The edits that add, remove, select, restore or randomise
    layers check that thread. There is no lock: the owner never starts a second render, nor
    changes the stack's structure, while a render runs.
*/
class LayerManager
{
public:
    /** The most effect layers a stack holds unless the owner says otherwise. */
    static constexpr int defaultMaxLayerCount = 10;

    LayerManager() = default;

    /** Deletes every layer. */
    virtual ~LayerManager();

    LayerManager (const LayerManager&) = delete;
    LayerManager& operator= (const LayerManager&) = delete;

    //==============================================================================
    /** The owner (not owned), or null. */
    void setCallback (LayerManagerCallback* newCallback) noexcept { callback = newCallback; }
    LayerManagerCallback* getCallback() const noexcept { return callback; }

    /** When set, a render frees each intermediate output as soon as the layer above has used it
        (full-resolution renders); off for previews.
    */
    void setFreeIntermediateCaches (bool shouldFree) noexcept { freeIntermediateCaches = shouldFree; }
    bool getFreeIntermediateCaches() const noexcept { return freeIntermediateCaches; }

    /** Lets the first layer rendered above the photo paint over the photo's picture in whole
        renders (a job that keeps only the result: the photo's pixels are lost). Off by default.
    */
    void setPhotoMayBePaintedOver (bool shouldAllow) noexcept { photoMayBePaintedOver = shouldAllow; }

    /** The most effect layers (above the photo) a layer preset may bring the stack to, and the cap
        on layer counts read from stored stacks; -1 lets presets grow the stack without limit.
    */
    void setMaxLayerCount (int newMax) noexcept { maxLayerCount = newMax; }
    int getMaxLayerCount() const noexcept { return maxLayerCount; }

    //==============================================================================
    /** The number of layers, the photo layer included. */
    int getNumLayers() const noexcept { return (int) layers.size(); }

    /** Layer i (kept by the stack), or null outside the stack. */
    Layer* getLayer (int index) const noexcept;

    /** The layers in stack order (kept by the stack). */
    virtual std::vector<Layer*> getLayers() const;

    /** The index of layer, or getNumLayers() when it is not in the stack; 0 for null. */
    virtual int findLayer (const Layer* layer) const;

    /** Layer 0 when it is a photo layer, else null. */
    StaticImageLayer* getImageLayer() const;

    /** Layer 1, or null with fewer than two layers. */
    Layer* getEffectLayer() const;

    //==============================================================================
    /** Selects layer (a top-level layer or a sub-layer); with exclusive, every other layer and
        sub-layer is deselected. Tells the callback that the selection changed.
    */
    virtual void selectLayer (Layer* layer, bool exclusive);

    /** Without others, deselects layer; with others, deselects every other top-level layer. */
    virtual void deselectLayer (Layer* layer, bool others);

    /** The first selected top-level layer in stack order; a top-level layer that is not selected
        is followed by its sub-layers. Null when nothing is selected.
    */
    virtual Layer* getSelectedLayer() const;

    /** The index of the first selected top-level layer; 0 when none is selected. */
    virtual int getSelectedLayerIndex() const;

    /** The selected top-level layers in stack order. */
    virtual std::vector<Layer*> getSelectedLayers() const;

    /** The first pinned layer from index 1, or null. */
    virtual Layer* getPinnedLayer() const;

    /** Moves the first pinned layer to index 1, directly above the photo (nothing when layer 1 is
        pinned or none is).
    */
    virtual void movePinnedLayerDown();

    /** True when a visible layer lies above layer (above its parent for a sub-layer); false when
        there is none or the layer is not in the stack. Sets the layer's manager to this stack.
    */
    virtual bool hasVisibleLayerAbove (Layer* layer);

    //==============================================================================
    /** Without a selected layer appends layer; otherwise inserts it directly above the selected
        layer (or above the selected sub-layer's parent).
        @returns the layer, or null (layer left with the caller) for a null layer or a prototype
    */
    virtual Layer* addLayer (std::unique_ptr<Layer>&& layer);

    /** Appends layer. @returns the layer, or null (left with the caller) as addLayer */
    Layer* appendLayer (std::unique_ptr<Layer>&& layer);

    /** Takes the current layer 1 out of the stack (when there are two or more layers), then
        appends layer and marks it dirty.
        @returns the previous effect layer, now owned by the caller, or null; when layer is
                 refused (null or a prototype) nothing changes and null is returned
    */
    std::unique_ptr<Layer> setEffectLayer (std::unique_ptr<Layer>&& layer);

    /** Inserts layer at anchor's position. @returns false (layer left with the caller) when the
        anchor is not in the stack or the layer is refused
    */
    bool insertLayerBefore (std::unique_ptr<Layer>&& layer, const Layer* anchor);

    /** Inserts layer at position index + 1 (clamped to the stack).
        @returns false (layer left with the caller) when the layer is refused
    */
    bool insertLayerAt (std::unique_ptr<Layer>&& layer, int index);

    /** Takes layer out of the stack without deleting it. @returns it, or null when absent */
    std::unique_ptr<Layer> detachLayer (Layer* layer);

    /** Marks the stack dirty from layer, deletes it, then marks every layer from the top down to
        its former index that depends on the layers below. Nothing when absent.
    */
    void removeLayer (Layer* layer);

    /** Without all, removes every layer but the photo layer; with all, every layer. Removed layers
        are deleted when deleteLayers is set, else handed back to the caller.
    */
    std::vector<std::unique_ptr<Layer>> removeLayers (bool all, bool deleteLayers);

    //==============================================================================
    /** Each of these calls the same-named layer operation on every layer, the photo included. */
    virtual void resetAllToDefaults();
    virtual void randomizeLayers();
    virtual void randomizeAllLayers();
    virtual void markAllDirty();
    virtual void notifyImageSizeChanged (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture);
    virtual void notifyImageSizeRestored (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture);

    /** Marks layer dirty, and every layer above it that depends on the layers below; then, with
        requestRenderNow, requests a full render. A layer outside the stack (a sub-layer) is marked
        itself only.
    */
    virtual void markDirtyFrom (Layer* layer, bool requestRenderNow);

    /** Marks every layer above layer that depends on the layers below (not layer itself); then,
        with requestRenderNow, requests a full render.
        @returns true when a layer above is dirty afterwards; false when layer is not in the stack
    */
    virtual bool propagateDirty (Layer* layer, bool requestRenderNow);

    /** Asks the owner for a preview render with the busy overlay, of rect (null for the whole
        picture).
    */
    virtual void requestRender (const KwFloatRect* rect = nullptr);

    /** Handed to the layer whose output is the result of the next whole renders (while no
        layer wants a second pass) as LayerRenderContext::rowsFinished, so a writer can encode
        finished rows while the rest is painted. Empty (the default) hands nothing down.
    */
    void setFinishedRowsListener (std::function<void (const KwImageRgbaBytes& output, int finishedRows)> listener)
    {
        finishedRowsListener = std::move (listener);
    }

    /** The next render starts from a copy of context instead of a fresh one. */
    virtual void setRenderContext (const LayerRenderContext& context);

    /** Renders the stack bottom-up and returns its picture: the output of the topmost rendered
        layer (layer 0 always, the others when visible or always rendered).

        @param rect         the area to bring up to date (inclusive pixels), or null for all of it
        @param regionMode   passed down in the render context
        @param takeResult   when set the caller gets a picture no layer keeps: the top layer's
                            output is handed over (it renders again next time), or a copy when
                            only the photo was rendered; otherwise the returned reference shares
                            the picture the layer keeps
        @returns the picture, or null when the stack is empty, the photo layer has no picture,
                 or a layer's output could not be allocated
    */
    virtual KwRef<KwImageRgbaBytes> renderLayers (const KwFloatRect* rect, bool regionMode, bool takeResult);

    //==============================================================================
    /** A new layer of the given class from the first matching prototype of the effect registry,
        then the sub-layer registry (exact, case-sensitive); null when none matches.
    */
    static std::unique_ptr<Layer> createLayerByClassName (const juce::String& className);

    /** Writes "LayerCount", "SelectedLayer" and, for each layer i above the photo, "ClassName" i,
        "EffectDictionary" i (a child set or plist text, by options) and the sub-layer keys.
    */
    void saveState (KwPropertySet& set, const LayerStorageOptions& options) const;

    /** Restores a stack written by saveState.

        Quick path (undo snapshots of an unchanged stack): with options.useChildSets, when
        "LayerCount" is the number of layers above the photo, "SelectedLayer" the selected index,
        "ActiveUndoLayer" an index of the stack and every "ClassName" i the class of layer i, only
        layer "ActiveUndoLayer" loads its settings (from its child set) and a preview render is
        requested whatever requestRenderNow says; nothing else changes.

        Otherwise every layer above the photo is deleted and the stored layers are created by
        class name and appended with their settings and sub-layers. Layers of unknown classes are
        left out; "LayerCount" and "SubLayerCount" are capped at the maximum layer count and
        reading stops at the first missing class name. Settings text that does not parse leaves
        the layer at its defaults. When no layer is selected afterwards, the layer at
        "SelectedLayer" (or the top one, when that is not an index above the photo) is selected.

        @param layerCallback     owner given to every new layer
        @param requestRenderNow  request a full render afterwards
    */
    void restoreState (const KwPropertySet& set, LayerCallback* layerCallback,
                       const LayerStorageOptions& options, bool requestRenderNow);

    /** Writes the selected, preset-savable layers above the photo as a layer preset. */
    void saveLayerPreset (KwPropertySet& set) const;

    /** Appends the layers of a layer preset and selects the top one.
        @returns false, changing nothing, when the layers would exceed the maximum layer count
    */
    bool loadLayerPreset (const KwPropertySet& set, LayerCallback* layerCallback);

private:
    ThreadChecks::OwnerThread ownerThread;   // the thread that made the stack and edits it
    std::unique_ptr<LayerRenderContext> pendingContext;
    std::function<void (const KwImageRgbaBytes&, int)> finishedRowsListener;
    bool freeIntermediateCaches = false;
    bool photoMayBePaintedOver = false;
    std::vector<std::unique_ptr<Layer>> layers;
    LayerManagerCallback* callback = nullptr;
    int maxLayerCount = defaultMaxLayerCount;

    bool canTake (const std::unique_ptr<Layer>& layer) const noexcept;
    void layersWillChange();
    Layer* insertAt (std::unique_ptr<Layer>&& layer, int position);
    int storedCountLimit() const noexcept;
    std::unique_ptr<Layer> createStoredLayer (const KwPropertySet& set, const juce::String& classKey, LayerCallback* layerCallback);
    void loadStoredSubLayers (Layer& layer, const KwPropertySet& set, const juce::String& countKey,
                              const juce::String& classKeyPrefix, const juce::String& dictionaryKeyPrefix,
                              LayerCallback* layerCallback);
    void saveSubLayers (const Layer& layer, KwPropertySet& set, const juce::String& countKey,
                        const juce::String& classKeyPrefix, const juce::String& dictionaryKeyPrefix) const;
    bool tryQuickRestore (const KwPropertySet& set, const LayerStorageOptions& options);
};
