#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/KwSmartPtr.h"
#include "layers/AddonCallback.h"
#include "layers/LayerCanvasHooks.h"
#include "layers/LayerPanel.h"
#include "layers/LayerRenderContext.h"
#include "layers/LayerStorageOptions.h"
#include "layers/LayerTool.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

class KwPropertySet;
class LayerCallback;
class LayerManager;

/** The base of every layer of the layer stack.

    A layer is a filter: it takes the output of the layer below it as its input and keeps its own
    output picture as a cache until something makes it dirty. The base holds what every layer
    shares: name, opacity and visibility, the selection, dirty and depends-on-below flags, the
    output cache and its render contract, settings persistence, its editor (the side panel),
    tools, add-ons and sub-layers, and the links to its owner (LayerCallback) and to its stack
    (LayerManager).

    Threads: settings and panel change on the message thread; getOutput, render and the cache
    operations run on whichever thread renders the stack. The layer has no lock: the owner never
    starts a second render while one runs and never changes a layer while it renders.

    Subclasses override createInstance and getClassName, and usually render, saveSettings and
    loadSettings (calling the base first), getTypeDisplayName and resetToDefaults.

    Edits arrive by name: the layer's editor (or a test, or a tool) calls controlChanged with the
    component name of the control and its value, and imageListItemSelected with the name of the
    row whose list was picked in. No widget is seen here; the editor is made by the interface
    libraries (LayerPanelFactory) and reached only through LayerPanel.
*/
class Layer
{
public:
    /** Visible, dirty, depends on the layers below, savable in presets, opacity 1, no name, no
        editor. Safe on any thread.
    */
    Layer();

    /** Deletes the editor, the caches, the add-ons, the tools and the sub-layers. */
    virtual ~Layer();

    Layer (const Layer&) = delete;
    Layer& operator= (const Layer&) = delete;

    //==============================================================================
    /** The class name stored in saved stacks; equal to the C++ class name. Each class overrides it. */
    virtual juce::String getClassName() const { return "Layer"; }

    /** A new default object of the layer's own class, owned by the caller. Each class overrides it. */
    virtual std::unique_ptr<Layer> createInstance() const;

    /** Makes this freshly created layer a copy of other: its settings and sub-layers (through a
        temporary property set), its savable flag, stack and owner. This layer ends up deselected
        and dirty; sub-layers it already had stay and the copies are appended.
    */
    virtual void copySettingsFrom (const Layer& other);

    /** The name shown for this kind of layer ("Layer" in the base). */
    virtual juce::String getTypeDisplayName() const { return "Layer"; }

    /** The name shown for this layer's effect; the type display name by default. */
    virtual juce::String getDisplayName() const { return getTypeDisplayName(); }

    /** The layer's name, or its type display name when the name is empty. */
    virtual juce::String getName() const;

    /** Sets the layer's own name (stored as "layerName"). */
    void setName (const juce::String& newName) { name = newName; }

    float getOpacity() const noexcept { return opacity; }
    void setOpacity (float newOpacity) noexcept { opacity = newOpacity; }

    /** True when the layer panel's row shows an opacity slider for this layer (false unless a
        layer kind says otherwise).
    */
    virtual bool hasOpacityControl() const { return false; }

    /** True when the layer panel shows the rows of this layer's sub-layers under its own row;
        true from construction and never cleared.
    */
    bool showSubLayerRows() const noexcept { return subLayerRowsShown; }

    /** Puts the settings back to their defaults; empty in the base. */
    virtual void resetToDefaults() {}

    /** Draws random settings from the framework's shared generator (randomizeFrom). The shared
        generator has no lock: message thread only.
    */
    void randomize();

    /** Draws random settings from generator (a worker passes its own); empty in the base. */
    virtual void randomizeFrom (juce::Random& generator) { (void) generator; }

    /** Draws random values for every setting; calls randomize in the base. */
    virtual void randomizeAll() { randomize(); }

    //==============================================================================
    /** A control of the layer's panel changed: controlName is its component name, value what it
        now shows (a slider's number, a segment's index, an array for a row of two values, void
        for a button). The base passes both on to every add-on; an effect takes the value into
        its settings, then finishes the edit (finishEdit). Message thread.
    */
    virtual void controlChanged (const juce::String& controlName, const juce::var& value);

    /** The entry index was picked in the image list of the row named rowName; nothing in the base. */
    virtual void imageListItemSelected (const juce::String& rowName, int index) { (void) rowName; (void) index; }

    //==============================================================================
    /** Writes add-on states, then "layerName", "layerOpacity" and "visible". Subclasses call the
        base first, then write their own keys.
    */
    virtual void saveSettings (KwPropertySet& set, const LayerStorageOptions& options) const;

    /** Drops the scratch picture, reads add-on states, then "layerName" (default empty),
        "layerOpacity" (default 1) and "visible" (default 1, visible unless 0); marks the layer dirty.
        Missing keys take their defaults.
    */
    virtual void loadSettings (const KwPropertySet& set, const LayerStorageOptions& options);

    /** True when the folder of this layer's effect presets holds more than one file. */
    virtual bool hasEffectPresets() const;

    /** Writes the layer type's built-in presets; empty in the base. */
    virtual void installBuiltInPresets() {}

    /** The folder of this layer's effect presets: the user's application-data folder, "Morvane",
        "EffectPresets", then the display name. It may not exist.
    */
    juce::File getEffectPresetsFolder() const;

    /** True when folder exists and holds more than one non-hidden file (sub-folders not searched). */
    static bool folderHoldsPresets (const juce::File& folder);

    //==============================================================================
    bool isVisible() const noexcept { return visible; }
    virtual void setVisible (bool shouldBeVisible) { visible = shouldBeVisible; }

    bool isSelected() const noexcept { return selected; }
    virtual void setSelected (bool shouldBeSelected) { selected = shouldBeSelected; }

    bool isDirty() const noexcept { return dirty; }

    /** Sets the dirty flag on this layer and on every sub-layer. */
    virtual void setDirty (bool shouldBeDirty);

    /** setDirty (true). */
    virtual void markDirty() { setDirty (true); }

    /** True when a change below this layer makes it dirty (set from construction). */
    bool dependsOnBelow() const noexcept { return dependsOnBelowFlag; }
    void setDependsOnBelow (bool shouldDepend) noexcept { dependsOnBelowFlag = shouldDepend; }

    /** True when the layer-preset writer stores this layer. */
    bool isSavableInPreset() const noexcept { return savableInPreset; }
    void setSavableInPreset (bool shouldBeSavable) noexcept { savableInPreset = shouldBeSavable; }

    /** True for a layer the stack keeps directly above the photo; false in the base. */
    virtual bool isPinned() const { return false; }

    /** True for a layer rendered even when hidden; false in the base. */
    virtual bool isAlwaysRendered() const { return false; }

    /** The option tab the owner opens for this layer: the stored index, or the default when -1. */
    virtual int getOptionTabIndex() const;
    virtual int getDefaultOptionTabIndex() const { return 0; }
    void setOptionTabIndex (int index) noexcept { optionTabIndex = index; }

    //==============================================================================
    /** The source picture changed: drops the scratch picture, tells the add-ons, frees the output. */
    virtual void sourceChanged (KwImageRgbaBytes* picture, bool flag);

    /** Drops the scratch picture and the output. */
    virtual void discardCaches();

    /** The picture a full-resolution render starts from; the picture itself in the base. */
    virtual KwImageRgbaBytes* prepareFullSizeInput (KwImageRgbaBytes* picture) { return picture; }

    /** The layer moves to the full-size picture; the base tells every add-on. */
    virtual void imageSizeChanged (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture);

    /** The layer moves back to the working picture; the base tells every add-on. */
    virtual void imageSizeRestored (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture);

    /** Marks the stack dirty from this layer. Without a rectangle a full render is requested; with
        one, a render of that rectangle (inclusive pixel coordinates). Nothing without a stack.
    */
    virtual void invalidate (const KwFloatRect* rect = nullptr);

    /** Asks the owner for an undo snapshot; nothing without an owner. */
    virtual void requestUndoSnapshot();

    //==============================================================================
    /** The layer's output for context: the cached output when the layer is clean and the cache
        has the input's size; otherwise render, clear the dirty flag and return the new output.
        The layer keeps the picture. Null when the context has no input or the render fails; a
        failed render drops the output and leaves the layer dirty, so nothing half-painted is
        ever handed out and the next request renders again. Runs on the rendering thread.
    */
    virtual KwImageRgbaBytes* getOutput (LayerRenderContext& context);

    /** Draws the layer's picture into its output. The base lets every add-on prepare its mask and
        makes sure the output exists at the input's size, leaving its pixels as they are.
        @returns false when a step fails (no input, memory refused); the output's pixels are
                 then undefined and getOutput drops them
    */
    virtual bool render (LayerRenderContext& context);

    /** Keeps the output when it has the input's size, else replaces it by an all-zero picture of
        that size (none when there is no input or the size is refused).
    */
    virtual void prepareOutput (const LayerRenderContext& context);

    /** Makes the context's input the output (for a render that paints over its input; see
        LayerRenderContext::inputMayBePaintedOver).
    */
    void paintOverInput (const LayerRenderContext& context);

    /** The same as prepareOutput for the scratch picture. */
    virtual void prepareScratchImage (const LayerRenderContext& context);

    /** Drops the output cache. */
    virtual void freeOutput() { output.reset(); }

    /** True for a layer with a second render pass; false in the base. */
    virtual bool hasSecondPass() const { return false; }

    /** The second pass's picture (kept by the layer), or null; null in the base. */
    virtual KwImageRgbaBytes* renderSecondPass (LayerRenderContext& context) { (void) context; return nullptr; }

    /** Drops the second pass's picture. */
    virtual void freeSecondPassOutput() { secondPassOutput.reset(); }

    /** The cached output (kept by the layer), or null. */
    KwImageRgbaBytes* getOutputCache() const noexcept { return output.get(); }

    /** The cached second-pass output (kept by the layer), or null. */
    KwImageRgbaBytes* getSecondPassOutputCache() const noexcept { return secondPassOutput.get(); }

    /** Gives the output cache to the caller and clears it, so the layer renders again next time. */
    KwRef<KwImageRgbaBytes> takeOutput() noexcept { return KwRef<KwImageRgbaBytes> (std::move (output)); }

    /** The scratch picture (kept by the layer), or null. */
    KwImageRgbaBytes* getScratchImage() const noexcept { return scratch.get(); }

    /** The layer's copy of the last render context. */
    const LayerRenderContext& getRenderContext() const noexcept { return lastContext; }

    /** Renders rect (inclusive pixels) of the stack now through the owner and shows it on the
        canvas; nothing without an owner. Message thread.
    */
    void renderRegionNow (const KwFloatRect& rect, bool mode);

    /** renderRegionNow over the whole output (nothing without an output). */
    void renderAllNow (bool mode);

    /** Draws on the canvas over the picture while the canvas paints this (the single selected)
        layer; empty in every layer here.
        @param pictureViewRect  the picture's rectangle in view pixels (inclusive)
        @param canvasRect       the canvas's own rectangle (0, 0, width - 1, height - 1)
    */
    virtual void drawOnCanvas (LayerCanvasDrawing& canvas, const KwFloatRect& pictureViewRect, const KwFloatRect& canvasRect)
    {
        (void) canvas; (void) pictureViewRect; (void) canvasRect;
    }

    /** A key press offered by the owner. @returns true when the layer used it; false here */
    virtual bool keyPressed (const LayerKeyPress& key) { (void) key; return false; }

    /** The "Pen Gesture" command on the selected layer; nothing here. */
    virtual void penGesture() {}

    /** Passes imageSizeChanged on to every sub-layer. */
    void imageSizeChangedInSubLayers (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture);

    /** Passes imageSizeRestored on to every sub-layer. */
    void imageSizeRestoredInSubLayers (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture);

    /** Overwrites the layer's copy of the render context (the stack does it before a request). */
    void setRenderContext (const LayerRenderContext& newContext) noexcept { lastContext = newContext; }

    //==============================================================================
    /** The layer's editor while it is built (buildPanel to releaseEditors), else null. */
    LayerPanel* getPanel() const noexcept { return panel.get(); }

    /** Builds the side panel: the base forgets the active tool (the tools stay), makes the
        editor through the installed LayerPanelFactory when there is none yet, and builds it.
        Nothing is made without a factory. Message thread.
    */
    virtual void buildPanel();

    /** Called by the owner just before buildPanel; empty. */
    virtual void beforeBuildPanel() {}

    /** Called by the owner after it placed the pages; empty. */
    virtual void afterBuildPanel() {}

    /** Passed to every option page as its scroll-bar flag; false in the base. */
    virtual bool hasScrollingOptionPages() const { return false; }

    /** The number of option pages the layer wants (the editor makes max(1, count)); 0 in the base. */
    virtual int getOptionPageCount() const { return 0; }

    /** The editor's controls read the layer's values again, without reporting; then every add-on
        refreshes its controls. Message thread.
    */
    virtual void refreshPanel();

    /** Tears the panel down: add-ons release their tools, a tool of this layer that is the
        owner's active tool is deactivated (LayerCallback::activateTool with null), and the editor
        (with its pages and controls) is deleted.
    */
    virtual void releaseEditors();

    //==============================================================================
    /** Appends a tool (the layer owns it); the first tool of the list becomes the active one. */
    virtual void addTool (std::unique_ptr<LayerTool> tool);

    /** Deletes every occurrence of tool; the first remaining tool becomes the active one. */
    virtual void removeTool (LayerTool* tool);

    virtual LayerTool* getActiveTool() const { return activeTool; }
    virtual bool hasTools() const { return ! tools.empty(); }
    /** The layer's own tools, in order (owned by the layer). */
    const std::vector<std::unique_ptr<LayerTool>>& getTools() const noexcept { return tools; }

    /** Makes tool (which may be null) the layer's active tool; an inactive or null tool is first
        activated through the owner (LayerCallback::activateTool).
    */
    virtual void setActiveTool (LayerTool* tool);

    /** The tool the owner falls back on: the owner's hand tool, or null without an owner. */
    virtual LayerTool* getDefaultTool() const;

    /** Deletes every tool; an active one is first deactivated through the owner. */
    virtual void deleteTools();

    /** Appends an add-on (the layer owns it). */
    virtual void addAddon (std::unique_ptr<AddonCallback> addon);

    /** Forgets the first occurrence of addon without deleting it; nothing when absent. */
    virtual void removeAddon (AddonCallback* addon);

    /** Attaches every add-on to this layer (the owner calls it each time it shows the layer's
        panel; an add-on already attached only brings back what releaseEditors took).
        @returns the layer's tool bar (an interface component) for the owner to place in its
                 sub-tool area, kept by the layer until releaseEditors or its end, so the owner
                 shows it but never deletes it; null in the base
    */
    virtual LayerToolBar* attachAddons();

    /** The number of add-ons. */
    int getNumAddons() const noexcept { return (int) addons.size(); }

    //==============================================================================
    /** Appends a sub-layer (owned) and makes this layer its parent. */
    virtual void addSubLayer (std::unique_ptr<Layer> layer);

    /** Inserts a sub-layer (owned) at position index + 1, clamped to the list. */
    virtual void insertSubLayer (std::unique_ptr<Layer> layer, int index);

    /** Deletes the first occurrence of layer among the sub-layers; nothing when absent. */
    virtual void removeSubLayer (Layer* layer);

    /** Takes the first occurrence of layer out of the sub-layers without deleting it (its parent
        stays set). @returns it, or null when absent
    */
    std::unique_ptr<Layer> detachSubLayer (Layer* layer);

    const std::vector<std::unique_ptr<Layer>>& getSubLayers() const noexcept { return subLayers; }
    Layer* getParent() const noexcept { return parent; }
    void setParent (Layer* newParent) noexcept { parent = newParent; }

    //==============================================================================
    LayerCallback* getCallback() const noexcept { return callback; }
    void setCallback (LayerCallback* newCallback) noexcept { callback = newCallback; }

    LayerManager* getManager() const noexcept { return manager; }
    void setManager (LayerManager* newManager) noexcept { manager = newManager; }

    /** True for a prototype kept by a layer registry: prototypes are never put into a stack. */
    bool isRegisteredPrototype() const noexcept { return registeredPrototype; }

protected:
    /** Frees the scratch picture. */
    void freeScratchImage() noexcept { scratch.reset(); }

    /** An edit is complete: refreshes the panel when refreshControls is set, then tells the owner
        in one call (LayerCallback::layerEdited: one undo snapshot, then this layer and those
        above it dirty and one render asked for). Without an owner only the render is asked for.
    */
    void finishEdit (bool refreshControls);

    /** The add-ons, in order. */
    const std::vector<std::unique_ptr<AddonCallback>>& getAddons() const noexcept { return addons; }

private:
    friend class LayerPrototypeList;

    float opacity = 1.0f;
    const bool subLayerRowsShown = true;
    juce::String name;
    LayerTool* activeTool = nullptr;
    std::vector<std::unique_ptr<LayerTool>> tools;
    std::vector<std::unique_ptr<AddonCallback>> addons;
    int optionTabIndex = -1;
    KwRef<KwImageRgbaBytes> output;
    KwRef<KwImageRgbaBytes> secondPassOutput;
    KwRef<KwImageRgbaBytes> scratch;
    LayerCallback* callback = nullptr;
    LayerManager* manager = nullptr;
    LayerRenderContext lastContext;
    bool selected = false;
    bool visible = true;
    std::atomic<bool> dirty { true };   // set on the message thread while a worker may render
    bool dependsOnBelowFlag = true;
    bool savableInPreset = true;
    bool registeredPrototype = false;
    std::unique_ptr<LayerPanel> panel;   // the editor, while built
    std::vector<std::unique_ptr<Layer>> subLayers;
    Layer* parent = nullptr;

    KwRef<KwImageRgbaBytes> preparePicture (KwRef<KwImageRgbaBytes> picture, const LayerRenderContext& renderContext);

    /** Calls call with every add-on of the list as it stands now, in order, skipping any that has
        left the list by the time its turn comes (an add-on may remove itself while it is told).
    */
    template <class Call>
    void forEachAddon (Call&& call) const;

    /** Deactivates, through the owner, every tool of this layer that is active. */
    void deactivateOwnTools();
};

/** The sub-layer kind of the layer model: a layer held in another layer's sub-layer list (the
    prototypes that may be added this way are in gSubLayerEffectRegistry). It adds no behaviour
    of its own here beyond the notice that its visibility was switched.
*/
class SubLayer : public Layer
{
public:
    juce::String getClassName() const override { return "SubLayer"; }
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<SubLayer>(); }

    /** Told after the layer panel added this sub-layer or its row switched its visibility;
        nothing here.
    */
    virtual void visibilityChanged() {}
};
