// Saving and restoring a layer stack: stored stacks (projects, fresh projects, undo snapshots)
// and layer presets. Keys are a literal followed by decimal numbers: layers above the photo count
// from 1 in a stored stack and from 0 in a layer preset; sub-layers count from 0.

#include "layers/LayerManager.h"

#include "layers/LayerSettingsText.h"

namespace
{
    // Stored counts are capped even when the owner lets presets grow the stack without limit.
    constexpr int unlimitedStoredCountCap = 256;

    juce::String key (const char* literal, int index)
    {
        return literal + juce::String (index);
    }

    // The "Sub" between the two numbers keeps keys apart: sub-layer 12 of layer 1 gives
    // SubLayerClassName1Sub12 and sub-layer 2 of layer 11 gives SubLayerClassName11Sub2; without
    // it both would end in 112.
    juce::String subKey (const juce::String& prefix, int j)
    {
        return prefix + "Sub" + juce::String (j);
    }
}

// A maximum of 0 is a real limit, so nothing stored is loaded; a negative one gives 256. Every
// loader passes its stored count through here before looping on it.
int LayerManager::storedCountLimit() const noexcept
{
    return maxLayerCount >= 0 ? maxLayerCount : unlimitedStoredCountCap;
}

//==============================================================================
void LayerManager::saveSubLayers (const Layer& layer, KwPropertySet& set, const juce::String& countKey,
                                  const juce::String& classKeyPrefix, const juce::String& dictionaryKeyPrefix) const
{
    const auto& subs = layer.getSubLayers();
    set.setIntValue (countKey, (int) subs.size());

    for (int j = 0; j < (int) subs.size(); ++j)
    {
        // Sub-layers go out as plist text with default options even when the layer itself is
        // stored as a child set, and loadStoredSubLayers reads them back the same way.
        KwPropertySet subSettings;
        subs[(size_t) j]->saveSettings (subSettings, LayerStorageOptions());
        set.setStringValue (subKey (classKeyPrefix, j), subs[(size_t) j]->getClassName());
        set.setStringValue (subKey (dictionaryKeyPrefix, j), LayerSettingsText::toPlistText (subSettings));
    }
}

void LayerManager::saveState (KwPropertySet& set, const LayerStorageOptions& options) const
{
    // With the photo and three layers above it, the count is 3 and the keys run from 1 to 3, equal
    // to the positions in the stack. The photo at position 0 is not written.
    set.setIntValue ("LayerCount", getNumLayers() - 1);
    set.setIntValue ("SelectedLayer", getSelectedLayerIndex());

    for (int i = 1; i < getNumLayers(); ++i)
    {
        const auto& layer = *layers[(size_t) i];
        set.setStringValue (key ("ClassName", i), layer.getClassName());

        KwPropertySet settings;
        layer.saveSettings (settings, options);

        if (options.useChildSets)
            set.addChildSet (settings, key ("EffectDictionary", i));
        else
            set.setStringValue (key ("EffectDictionary", i), LayerSettingsText::toPlistText (settings));

        saveSubLayers (layer, set, key ("SubLayerCount", i),
                       key ("SubLayerClassName", i), key ("SubLayerEffectDictionary", i));
    }
}

void LayerManager::saveLayerPreset (KwPropertySet& set) const
{
    // Counts only the layers written, so the keys have no gaps: selected layers 2 and 4 are stored
    // as 0 and 1. loadLayerPreset stops at the first missing class key, so a gap would cut the
    // preset short.
    int written = 0;

    for (int i = 1; i < getNumLayers(); ++i)
    {
        const auto& layer = *layers[(size_t) i];

        if (! layer.isSelected() || ! layer.isSavableInPreset())
            continue;

        KwPropertySet settings;
        layer.saveSettings (settings, LayerStorageOptions());
        set.setStringValue (key ("ClassName", written), layer.getClassName());
        set.setStringValue (key ("EffectDictionary", written), LayerSettingsText::toPlistText (settings));
        saveSubLayers (layer, set, key ("SubLayerCount", written),
                       key ("SubLayerClassName", written), key ("SubLayerEffectDictionary", written));
        ++written;
    }

    set.setIntValue ("LayerCount", written);
}

//==============================================================================
std::unique_ptr<Layer> LayerManager::createStoredLayer (const KwPropertySet& set, const juce::String& classKey,
                                                        LayerCallback* layerCallback)
{
    auto layer = createLayerByClassName (set.getValue (classKey, {}));

    // A class name that yields no layer is passed on as null, and the callers skip that entry.
    // Otherwise the manager and callback are set here, before the callers load any settings.
    if (layer != nullptr)
    {
        layer->setManager (this);
        layer->setCallback (layerCallback);
    }

    return layer;
}

void LayerManager::loadStoredSubLayers (Layer& layer, const KwPropertySet& set, const juce::String& countKey,
                                        const juce::String& classKeyPrefix, const juce::String& dictionaryKeyPrefix,
                                        LayerCallback* layerCallback)
{
    const int count = juce::jmin (set.getIntValue (countKey, 0), storedCountLimit());

    for (int j = 0; j < count; ++j)
    {
        const auto classKey = subKey (classKeyPrefix, j);

        // The keys decide where the list ends, not the count alone: a count of 10 with class keys
        // for 0 and 1 only stops at j = 2.
        if (! set.containsKey (classKey))
            break;

        auto sub = createStoredLayer (set, classKey, layerCallback);

        if (sub == nullptr)
            continue;

        // The parent is set before the settings load and before addSubLayer takes ownership of the
        // sub-layer.
        sub->setParent (&layer);
        KwPropertySet subSettings;

        // A sub-layer whose settings text can't be parsed is dropped and the next one is tried. A
        // top-level layer in the same position still joins the stack.
        if (! LayerSettingsText::fromPlistText (set.getValue (subKey (dictionaryKeyPrefix, j), {}), subSettings, set.getPictureBudget()))
            continue;

        sub->loadSettings (subSettings, LayerStorageOptions());
        layer.addSubLayer (std::move (sub));
    }
}

bool LayerManager::tryQuickRestore (const KwPropertySet& set, const LayerStorageOptions& options)
{
    // An undo snapshot of the same stack: only the layer that changed loads its settings.
    if (! options.useChildSets)
        return false;

    const int layerCount = set.getIntValue ("LayerCount", 0);
    const int activeLayer = set.getIntValue ("ActiveUndoLayer", -1);

    // Any mismatch falls back to the full rebuild in restoreState. A set without ActiveUndoLayer
    // reads as -1 and so takes that path too.
    if (layerCount != getNumLayers() - 1
         || set.getIntValue ("SelectedLayer", -1) != getSelectedLayerIndex()
         || activeLayer < 0 || activeLayer >= getNumLayers())
        return false;

    // The count matched above, so index i stays inside the stack. Equal counts are not enough: a
    // layer replaced by one of another class must be rebuilt, not fed the old layer's settings.
    for (int i = 1; i <= layerCount; ++i)
        if (set.getValue (key ("ClassName", i), {}) != layers[(size_t) i]->getClassName())
            return false;

    // The stack is first changed here, after the last check, so returning false leaves it
    // untouched for the full restore.
    layers[(size_t) activeLayer]->loadSettings (set.getChildSet (key ("EffectDictionary", activeLayer)), options);

    // The render starts here because restoreState returns straight after a quick restore and
    // doesn't reach its own requestRenderNow step.
    if (callback != nullptr)
        callback->startPreviewRender (true, nullptr);

    return true;
}

void LayerManager::restoreState (const KwPropertySet& set, LayerCallback* layerCallback,
                                 const LayerStorageOptions& options, bool requestRenderNow)
{
    MORVANE_ASSERT_OWNER_THREAD (ownerThread);
    if (tryQuickRestore (set, options))
        return;

    // Removes layers from the top down and keeps the photo layer at index 0, which the stored set
    // doesn't describe.
    while (layers.size() > 1)
        layers.pop_back();

    const int selectedIndex = set.getIntValue ("SelectedLayer", -1);
    const int layerCount = juce::jmin (set.getIntValue ("LayerCount", 0), storedCountLimit());

    for (int i = 1; i <= layerCount; ++i)
    {
        const auto classKey = key ("ClassName", i);

        if (! set.containsKey (classKey))
            break;

        auto layer = createStoredLayer (set, classKey, layerCallback);

        if (layer == nullptr)
            continue;

        KwPropertySet settings;
        const auto dictionaryKey = key ("EffectDictionary", i);

        // The result isn't checked: when the text can't be parsed, settings stays empty and the
        // layer loads from that empty set.
        if (options.useChildSets)
            settings = set.getChildSet (dictionaryKey);
        else
            LayerSettingsText::fromPlistText (set.getValue (dictionaryKey, {}), settings, set.getPictureBudget());

        layer->loadSettings (settings, options);
        // Settings and sub-layers are loaded before appendLayer, so the layer enters the stack
        // already filled.
        loadStoredSubLayers (*layer, set, key ("SubLayerCount", i),
                             key ("SubLayerClassName", i), key ("SubLayerEffectDictionary", i), layerCallback);
        appendLayer (std::move (layer));
    }

    if (getSelectedLayer() == nullptr && getNumLayers() >= 2)
    {
        // Skipped entries can leave the stack shorter than the stored one. With the photo and two
        // layers loaded, a stored index of 4 is out of range and the top layer, index 2, is
        // selected; so it is for 0 or a missing index.
        const bool validIndex = selectedIndex >= 1 && selectedIndex < getNumLayers();
        selectLayer (layers[(size_t) (validIndex ? selectedIndex : getNumLayers() - 1)].get(), true);
    }

    if (requestRenderNow)
        requestRender (nullptr);
}

bool LayerManager::loadLayerPreset (const KwPropertySet& set, LayerCallback* layerCallback)
{
    MORVANE_ASSERT_OWNER_THREAD (ownerThread);
    const int storedCount = set.getIntValue ("LayerCount", 0);

    // Refuses the whole preset before anything changes. With a maximum of 10 and 8 layers above
    // the photo, a preset of 3 gives 11 and is turned down. The stored count is used, so entries
    // that would later be skipped count too.
    if (maxLayerCount != -1 && (getNumLayers() - 1) + storedCount > maxLayerCount)
        return false;

    const int layerCount = juce::jmin (storedCount, storedCountLimit());

    for (int k = 0; k < layerCount; ++k)
    {
        const auto classKey = key ("ClassName", k);

        if (! set.containsKey (classKey))
            break;

        auto layer = createStoredLayer (set, classKey, layerCallback);

        if (layer == nullptr)
            continue;

        KwPropertySet settings;

        // When the text can't be parsed, the layer is still appended, but without stored settings
        // or sub-layers.
        if (LayerSettingsText::fromPlistText (set.getValue (key ("EffectDictionary", k), {}), settings, set.getPictureBudget()))
        {
            layer->loadSettings (settings, LayerStorageOptions());
            loadStoredSubLayers (*layer, set, key ("SubLayerCount", k),
                                 key ("SubLayerClassName", k), key ("SubLayerEffectDictionary", k), layerCallback);
        }

        appendLayer (std::move (layer));
    }

    // New layers go on top, so this selects the last one loaded from the preset. If none was made,
    // it selects the layer already on top.
    if (getNumLayers() >= 2)
        selectLayer (layers.back().get(), true);

    requestRender (nullptr);
    // True means the preset passed the limit check, not that each stored layer could be made.
    return true;
}
