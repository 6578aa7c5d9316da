/*
 * Renders a layer on demand into a cached picture, saves and copies its settings, and manages its
 * editor, tools, add-ons and sub-layers. An edit ends in finishEdit, which reaches the owner or,
 * without one, the stack through invalidate; a set dirty flag makes the next getOutput call render
 * instead of handing out the cache. The base render lets the add-ons prepare their masks and then
 * readies the output, with preparePicture deciding whether the old picture can stay. The links
 * callback and manager are plain pointers that may be null and are tested before a call goes
 * through them.
 */
#include "layers/Layer.h"

#include "imaging/stored/KwPropertySet.h"
#include "layers/LayerCallback.h"
#include "layers/LayerManager.h"
#include "layers/LayerSettingsText.h"
#include "platform/AppFolders.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "platform/ThreadChecks.h"

#include <algorithm>

Layer::Layer() = default;

Layer::~Layer()
{
    // The editor goes first: nothing it shows may outlive the layer's values.
    panel.reset();
    output.reset();
    secondPassOutput.reset();
    scratch.reset();

    // An add-on's destructor removes itself from its layer: empty the list before deleting.
    auto ownedAddons = std::move (addons);
    addons.clear();
    ownedAddons.clear();

    // An active tool is switched off through callback here, so a callback that is set must still
    // point to a living owner. Inside a destructor the virtual call runs this class's version, not
    // a subclass's.
    deleteTools();
    subLayers.clear();
}

std::unique_ptr<Layer> Layer::createInstance() const
{
    return std::make_unique<Layer>();
}

template <class Call>
void Layer::forEachAddon (Call&& call) const
{
    // An add-on may remove itself (or another) from the list while it is being told: the list is
    // walked as it stood when the call began, skipping every add-on that has left it meanwhile.
    std::vector<AddonCallback*> told;
    told.reserve (addons.size());

    for (auto& addon : addons)
        told.push_back (addon.get());

    // Addresses are compared with the live list before one is used, so an add-on deleted by an
    // earlier call is not touched.
    for (auto* addon : told)
        if (std::any_of (addons.begin(), addons.end(), [addon] (auto& a) { return a.get() == addon; }))
            call (*addon);
}

juce::String Layer::getName() const
{
    return name.isNotEmpty() ? name : getTypeDisplayName();
}

void Layer::randomize()
{
    MORVANE_ASSERT_MESSAGE_THREAD;
    randomizeFrom (juce::Random::getSystemRandom());
}

void Layer::controlChanged (const juce::String& controlName, const juce::var& value)
{
    forEachAddon ([&] (AddonCallback& addon) { addon.controlChanged (controlName, value); });
}

void Layer::finishEdit (bool refreshControls)
{
    if (refreshControls)
        refreshPanel();

    if (callback != nullptr)
        callback->layerEdited (*this);
    else
        invalidate();
}

//==============================================================================
void Layer::saveSettings (KwPropertySet& set, const LayerStorageOptions& options) const
{
    forEachAddon ([&] (AddonCallback& addon) { addon.saveState (set, options); });

    set.setStringValue ("layerName", name);
    set.setFloatValue ("layerOpacity", opacity);
    set.setBoolValue ("visible", visible);
}

void Layer::loadSettings (const KwPropertySet& set, const LayerStorageOptions& options)
{
    scratch.reset();

    forEachAddon ([&] (AddonCallback& addon) { addon.loadState (set, options); });

    name = set.getValue ("layerName", {});
    opacity = (float) set.getDoubleValue ("layerOpacity", 1.0);
    visible = set.getIntValue ("visible", 1) != 0;
    // This only marks the layer and its sub-layers; the render itself has to be requested
    // separately, for example with invalidate.
    setDirty (true);
}

void Layer::copySettingsFrom (const Layer& other)
{
    const LayerStorageOptions plain;
    KwPropertySet settings;
    other.saveSettings (settings, plain);

    // Each sub-layer is stored as two strings numbered from 0: the second one goes under
    // SubLayerClassNameSub1 and SubLayerEffectDictionarySub1, the latter holding its own settings
    // as property-list text.
    const auto& otherSubs = other.getSubLayers();
    settings.setIntValue ("SubLayerCount", (int) otherSubs.size());

    for (size_t j = 0; j < otherSubs.size(); ++j)
    {
        const juce::String suffix = "Sub" + juce::String ((int) j);
        KwPropertySet subSettings;
        otherSubs[j]->saveSettings (subSettings, plain);
        settings.setStringValue ("SubLayerClassName" + suffix, otherSubs[j]->getClassName());
        settings.setStringValue ("SubLayerEffectDictionary" + suffix, LayerSettingsText::toPlistText (subSettings));
    }

    selected = false;
    setDirty (true);
    savableInPreset = other.savableInPreset;
    // Both links are copied before loadSettings runs, so an override that uses them reaches the
    // same stack and owner as other does.
    manager = other.manager;
    callback = other.callback;

    loadSettings (settings, plain);

    const int subCount = (int) otherSubs.size();

    for (int j = 0; j < subCount; ++j)
    {
        const juce::String suffix = "Sub" + juce::String (j);
        auto sub = LayerManager::createLayerByClassName (settings.getValue ("SubLayerClassName" + suffix, {}));

        // A sub-layer whose class yields no object, or whose text cannot be read below, is left
        // out alone; the loop goes by key number, so the rest still arrive in their order.
        if (sub == nullptr)
            continue;

        KwPropertySet subSettings;

        if (! LayerSettingsText::fromPlistText (settings.getValue ("SubLayerEffectDictionary" + suffix, {}), subSettings, settings.getPictureBudget()))
            continue;

        sub->loadSettings (subSettings, plain);
        sub->setManager (manager);
        sub->setSelected (false);
        sub->setDirty (true);
        addSubLayer (std::move (sub));
    }
}

juce::File Layer::getEffectPresetsFolder() const
{
    // createLegalFileName strips characters such as slashes and colons, which keeps the display
    // name a single path component.
    return NativePath::child (AppFolders::getApplicationFolder().getChildFile ("EffectPresets"),
                              juce::File::createLegalFileName (getDisplayName()));
}

bool Layer::folderHoldsPresets (const juce::File& folder)
{
    // The system's own listing: a name that is not UTF-8 is counted like any other.
    return FolderListing::list (folder, juce::File::findFiles | juce::File::ignoreHiddenFiles).size() > 1;
}

bool Layer::hasEffectPresets() const
{
    return folderHoldsPresets (getEffectPresetsFolder());
}

//==============================================================================
void Layer::setDirty (bool shouldBeDirty)
{
    // The call passes down through nested sub-layers. getOutput clears only the flag of the layer
    // it runs on, not those of the sub-layers.
    dirty = shouldBeDirty;

    for (auto& sub : subLayers)
        sub->setDirty (shouldBeDirty);
}

int Layer::getOptionTabIndex() const
{
    return optionTabIndex == -1 ? getDefaultOptionTabIndex() : optionTabIndex;
}

void Layer::sourceChanged (KwImageRgbaBytes* picture, bool flag)
{
    scratch.reset();

    forEachAddon ([&] (AddonCallback& addon) { addon.sourceChanged (picture, flag); });

    // The dirty flag needs no change here: without an output, getOutput renders on the next
    // request anyway.
    freeOutput();
}

void Layer::discardCaches()
{
    scratch.reset();
    freeOutput();
}

void Layer::imageSizeChanged (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture)
{
    forEachAddon ([&] (AddonCallback& addon) { addon.imageSizeChanged (workingPicture, fullSizePicture); });
}

void Layer::imageSizeRestored (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture)
{
    forEachAddon ([&] (AddonCallback& addon) { addon.imageSizeRestored (workingPicture, fullSizePicture); });
}

void Layer::invalidate (const KwFloatRect* rect)
{
    if (manager == nullptr)
        return;

    if (rect == nullptr)
    {
        manager->markDirtyFrom (this, true);
        return;
    }

    // The false flag holds back the full render, so that only the region asked for on the next
    // line is rendered.
    manager->markDirtyFrom (this, false);
    manager->requestRender (rect);
}

void Layer::requestUndoSnapshot()
{
    if (callback != nullptr)
        callback->pushUndoSnapshot();
}

//==============================================================================
KwImageRgbaBytes* Layer::getOutput (LayerRenderContext& renderContext)
{
    const auto* input = renderContext.input;

    if (input == nullptr || ! input->isValid())
        return nullptr;

    // Being clean is not enough: an 800 x 600 cache is not returned for a 1600 x 1200 input. The
    // input's pixels are not compared, so whoever changes them must mark this layer dirty.
    if (! dirty && output != nullptr
         && output->getWidth() == input->getWidth()
         && output->getHeight() == input->getHeight())
        return output.get();

    // Cleared before the render, so a change marked while it runs keeps the layer dirty and the
    // next request (the preview hand-back) renders it again. A failed render leaves it dirty.
    dirty = false;
    if (! render (renderContext))
    {
        output.reset();
        dirty = true;
        return nullptr;
    }

    // The caller only borrows this picture, and a later render may paint into the same one,
    // because preparePicture keeps a picture whose size still fits.
    return output.get();
}

bool Layer::render (LayerRenderContext& renderContext)
{
    forEachAddon ([&] (AddonCallback& addon) { addon.prepareMask (renderContext); });

    prepareOutput (renderContext);
    return output != nullptr;
}

KwRef<KwImageRgbaBytes> Layer::preparePicture (KwRef<KwImageRgbaBytes> picture, const LayerRenderContext& renderContext)
{
    const auto* input = renderContext.input;

    // Returning null also lets go of the picture passed in, so prepareOutput and
    // prepareScratchImage end with an empty member when there is no usable input.
    if (input == nullptr || ! input->isValid())
        return nullptr;

    if (picture != nullptr && picture->getWidth() == input->getWidth() && picture->getHeight() == input->getHeight())
        return picture;

    // The callers move their reference in, so the old picture can be freed before the new one is
    // allocated, and memory need not hold both unless something else shares the old one.
    picture.reset();
    return KwImageRgbaBytes::create (input->getWidth(), input->getHeight());
}

void Layer::prepareOutput (const LayerRenderContext& renderContext)
{
    output = preparePicture (std::move (output), renderContext);
}

void Layer::paintOverInput (const LayerRenderContext& renderContext)
{
    // Output and input are now the same pixels, so painting one changes the other.
    // inputMayBePaintedOver is not looked at here; the calling render must test it.
    output = KwRef<KwImageRgbaBytes>::share (renderContext.input);
}

void Layer::prepareScratchImage (const LayerRenderContext& renderContext)
{
    scratch = preparePicture (std::move (scratch), renderContext);
}

//==============================================================================
void Layer::buildPanel()
{
    // The tools stay owned; only the active choice is forgotten with the panel being rebuilt.
    activeTool = nullptr;

    // The editor is created once and then reused: a later buildPanel calls build on the same
    // object until releaseEditors deletes it.
    if (panel == nullptr)
        if (auto* factory = LayerPanelFactory::getInstance())
            panel = factory->createPanel (*this);

    if (panel != nullptr)
        panel->build();
}

void Layer::refreshPanel()
{
    if (panel != nullptr)
        panel->refresh();

    // Add-ons are told even when the layer has no panel.
    forEachAddon ([] (AddonCallback& addon) { addon.refreshControls(); });
}

void Layer::releaseEditors()
{
    forEachAddon ([] (AddonCallback& addon) { addon.releaseTools(); });

    // A tool of this layer still working on the canvas would edit a layer whose editor is gone.
    deactivateOwnTools();
    // activeTool keeps its value, which stays valid because the tools live on; buildPanel clears
    // it.
    panel.reset();
}

//==============================================================================
void Layer::addTool (std::unique_ptr<LayerTool> tool)
{
    if (tool == nullptr)
        return;

    tools.push_back (std::move (tool));
    // Each addition resets the choice: with two tools and the second active, adding a third makes
    // the first active again. removeTool falls back the same way, even if the removed tool was not
    // the active one.
    activeTool = tools.front().get();
}

void Layer::removeTool (LayerTool* tool)
{
    tools.erase (std::remove_if (tools.begin(), tools.end(), [tool] (auto& t) { return t.get() == tool; }), tools.end());
    activeTool = tools.empty() ? nullptr : tools.front().get();
}

void Layer::setActiveTool (LayerTool* tool)
{
    if ((tool == nullptr || ! tool->isActive()) && callback != nullptr)
        callback->activateTool (tool);

    // Set after the owner's call, so getActiveTool still answers the previous tool while
    // activateTool runs.
    activeTool = tool;
}

void Layer::deactivateOwnTools()
{
    // The index is checked against the current size at each step, because activateTool leaves this
    // class and the list could change during the call; an iterator might then dangle.
    for (size_t i = 0; i < tools.size(); ++i)
        if (tools[i]->isActive() && callback != nullptr)
            callback->activateTool (nullptr);
}

void Layer::deleteTools()
{
    // This comes before the tools are deleted, so the owner is not left working with a deleted
    // tool.
    deactivateOwnTools();
    activeTool = nullptr;
    tools.clear();
}

void Layer::addAddon (std::unique_ptr<AddonCallback> addon)
{
    if (addon != nullptr)
        addons.push_back (std::move (addon));
}

void Layer::removeAddon (AddonCallback* addon)
{
    auto found = std::find_if (addons.begin(), addons.end(), [addon] (auto& a) { return a.get() == addon; });

    if (found != addons.end())
    {
        // The caller is deleting the add-on (usually from its own destructor): let go without deleting.
        found->release();
        // The slot holds null after release, so erasing it deletes nothing.
        addons.erase (found);
    }
}

LayerToolBar* Layer::attachAddons()
{
    forEachAddon ([this] (AddonCallback& addon) { addon.attach (this); });
    return nullptr;
}

LayerTool* Layer::getDefaultTool() const
{
    return callback != nullptr ? callback->getDefaultTool() : nullptr;
}

void Layer::renderRegionNow (const KwFloatRect& rect, bool mode)
{
    if (callback != nullptr)
        callback->renderRegionNow (rect, mode);
}

void Layer::renderAllNow (bool mode)
{
    // The right and bottom edges are inclusive: an 800 x 600 output gives the rectangle 0, 0, 799,
    // 599.
    if (output != nullptr)
        renderRegionNow (KwFloatRect (0.0f, 0.0f, (float) output->getWidth() - 1.0f, (float) output->getHeight() - 1.0f), mode);
}

// The base imageSizeChanged tells only the add-ons, so a layer whose sub-layers need the news has
// to call this itself.
void Layer::imageSizeChangedInSubLayers (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture)
{
    for (auto& sub : subLayers)
        sub->imageSizeChanged (workingPicture, fullSizePicture);
}

void Layer::imageSizeRestoredInSubLayers (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture)
{
    for (auto& sub : subLayers)
        sub->imageSizeRestored (workingPicture, fullSizePicture);
}

//==============================================================================
void Layer::addSubLayer (std::unique_ptr<Layer> layer)
{
    if (layer == nullptr)
        return;

    // Only the parent link is set; manager and callback stay as they were, which is why
    // copySettingsFrom sets the manager beforehand.
    layer->parent = this;
    subLayers.push_back (std::move (layer));
}

void Layer::insertSubLayer (std::unique_ptr<Layer> layer, int index)
{
    if (layer == nullptr)
        return;

    layer->parent = this;
    // The new sub-layer lands just after the one at index. With three sub-layers, index -1 gives
    // position 0 (the front), index 0 gives 1, and index 7 is clamped to 3, the end.
    const auto position = (size_t) juce::jlimit (0, (int) subLayers.size(), index + 1);
    subLayers.insert (subLayers.begin() + (std::ptrdiff_t) position, std::move (layer));
}

std::unique_ptr<Layer> Layer::detachSubLayer (Layer* layer)
{
    auto found = std::find_if (subLayers.begin(), subLayers.end(), [layer] (auto& l) { return l.get() == layer; });

    if (found == subLayers.end())
        return {};

    // Ownership moves out first, so the erase removes an empty slot and the caller alone holds the
    // layer.
    auto taken = std::move (*found);
    subLayers.erase (found);
    return taken;
}

void Layer::removeSubLayer (Layer* layer)
{
    auto found = std::find_if (subLayers.begin(), subLayers.end(), [layer] (auto& l) { return l.get() == layer; });

    // Erasing deletes the sub-layer, so the caller's pointer must not be used afterwards;
    // detachSubLayer is the way to keep it alive.
    if (found != subLayers.end())
        subLayers.erase (found);
}
