#pragma once

#include "layers/KwUndo.h"
#include "layers/LayerManager.h"

#include <juce_core/juce_core.h>

/** Undo and redo over snapshots of the effect settings (never of pictures).

    In single-effect mode a snapshot holds every key the effect layer (layer 1 of the stack)
    writes with Layer::saveSettings, settings kept as child sets, plus "currentEffectName": that
    layer's type display name. In layered mode it holds the whole stack above the photo as
    LayerManager::saveState writes it with child sets, plus "ActiveUndoLayer", the selected
    layer's index when exactly one layer is selected. The controller pushes one after every
    settings change and applies what KwUndo::undo or KwUndo::redo answers. Message thread only.
*/
namespace UndoSnapshots
{
    /** The settings key counting snapshots since the last opening or project save. */
    constexpr const char* undoCountKey = "freshProjectUndoCount";

    /** The settings key that reads false once something was changed since the opening. */
    constexpr const char* freshProjectKey = "freshProject";

    /** The settings key of the layer a layered snapshot's quick restore loads. */
    constexpr const char* activeLayerKey = "ActiveUndoLayer";

    /** The snapshot of the stack's effect layer; empty when the stack has fewer than two layers. */
    KwPropertySet make (const LayerManager& stack);

    /** The snapshot of the whole stack above the photo (layered mode). */
    KwPropertySet makeOfStack (const LayerManager& stack);

    /** Pushes a snapshot of the stack (an empty one too; of the whole stack when wholeStack is
        set) and keeps the "fresh project" count: "freshProjectUndoCount" goes up by one, and from
        the second snapshot on "freshProject" is stored as an empty value (which reads false).
    */
    void push (KwUndo& undo, const LayerManager& stack, juce::PropertySet& settings, bool wholeStack = false);

    /** The index of the type a snapshot names among the given type display names (compared
        without regard to case); 0 when none matches. */
    int findTypeIndex (const KwPropertySet& snapshot, const juce::StringArray& typeDisplayNames);

    /** Loads a snapshot into the stack's effect layer (which marks it dirty).
        @returns false, changing nothing, for an empty snapshot or a stack without an effect layer
    */
    bool apply (const KwPropertySet& snapshot, LayerManager& stack);

    /** Puts a whole-stack snapshot back (LayerManager::restoreState with child sets) and asks
        for a render; new layers get layerCallback as their owner.
        @returns false, changing nothing, for an empty snapshot
    */
    bool applyToStack (const KwPropertySet& snapshot, LayerManager& stack, LayerCallback* layerCallback);

    /** True when a snapshot holds nothing (the end of the stack was reached). */
    bool isEmpty (const KwPropertySet& snapshot);
}
