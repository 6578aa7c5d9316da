/*
 * Turns the layer stack's settings into property sets for undo and loads them back, either for
 * layer 1 alone or for the whole stack. Saving and loading share snapshotOptions, so both sides
 * agree on how settings are nested. A snapshot has to go back through the function matching its
 * kind: make with apply, makeOfStack with applyToStack.
 */
#include "document/UndoSnapshots.h"

namespace
{
    const char* const effectNameKey = "currentEffectName";

    LayerStorageOptions snapshotOptions()
    {
        LayerStorageOptions options;
        options.useChildSets = true;
        return options;
    }
}

KwPropertySet UndoSnapshots::make (const LayerManager& stack)
{
    KwPropertySet snapshot;

    if (stack.getNumLayers() < 2)
        return snapshot;

    if (auto* layer = stack.getLayer (1))
    {
        layer->saveSettings (snapshot, snapshotOptions());
        snapshot.setValue (effectNameKey, layer->getTypeDisplayName());
    }

    return snapshot;
}

KwPropertySet UndoSnapshots::makeOfStack (const LayerManager& stack)
{
    KwPropertySet snapshot;
    stack.saveState (snapshot, snapshotOptions());

    // With none or several layers selected the key is left out, so its absence means there was no
    // single active layer.
    if (stack.getSelectedLayers().size() == 1)
        snapshot.setValue (activeLayerKey, stack.getSelectedLayerIndex());

    return snapshot;
}

void UndoSnapshots::push (KwUndo& undo, const LayerManager& stack, juce::PropertySet& settings, bool wholeStack)
{
    undo.pushState (wholeStack ? makeOfStack (stack) : make (stack));

    // count is the value before this push: the first push reads 0 and leaves freshProject alone,
    // the second reads 1 and clears it.
    const int count = settings.getIntValue (undoCountKey, 0);
    settings.setValue (undoCountKey, count + 1);

    if (count > 0)
        settings.setValue (freshProjectKey, juce::String());
}

int UndoSnapshots::findTypeIndex (const KwPropertySet& snapshot, const juce::StringArray& typeDisplayNames)
{
    const auto name = snapshot.getValue (effectNameKey);

    for (int i = 0; i < typeDisplayNames.size(); ++i)
        if (typeDisplayNames[i].equalsIgnoreCase (name))
            return i;

    return 0;
}

bool UndoSnapshots::apply (const KwPropertySet& snapshot, LayerManager& stack)
{
    if (isEmpty (snapshot) || stack.getNumLayers() < 2)
        return false;

    auto* layer = stack.getLayer (1);

    if (layer == nullptr)
        return false;

    layer->loadSettings (snapshot, snapshotOptions());
    layer->setDirty (true);
    return true;
}

bool UndoSnapshots::applyToStack (const KwPropertySet& snapshot, LayerManager& stack, LayerCallback* layerCallback)
{
    if (isEmpty (snapshot))
        return false;

    stack.restoreState (snapshot, layerCallback, snapshotOptions(), true);
    return true;
}

bool UndoSnapshots::isEmpty (const KwPropertySet& snapshot)
{
    // Child sets count as well, since settings may be stored there with no pair at the top level.
    return snapshot.size() == 0 && snapshot.getNumChildSets() == 0;
}
