#pragma once

#include "layers/LayerManager.h"

/** The effect types this product offers, in order: Watercolor ("Morvane") then TwoTone
    ("Two Tone"), registered as prototypes in gLayerEffectRegistry, and the engine side of
    choosing and randomising the effect layer. Panels, renders and undo snapshots that follow
    a change are the caller's.

    Thread: the message thread (or the batch job's one thread).
*/
namespace EffectCatalogue
{
    /** Registers the Watercolor and TwoTone prototypes once; later calls do nothing. */
    void registerEffectTypes();

    /** The number of effect types (registers them first). */
    int getNumEffectTypes();

    /** Makes a new layer of effect type index the stack's effect layer (layer 1), owned by the
        stack, with callback as its owner; the previous effect layer is deleted. Nothing happens
        when layer 0 is not a photo layer, when index is outside the types, or when layer 1 is
        already of that type.
        @returns the effect layer afterwards (null when there is none)
    */
    Layer* selectEffectType (LayerManager& stack, int index, LayerCallback* callback);

    /** A random effect type index: a fresh generator seeded randomly, nextInt (number of types);
        every type is equally likely.
    */
    int pickRandomEffectIndex();

    /** A random effect type (pickRandomEffectIndex, selectEffectType) and random settings for
        every layer (LayerManager::randomizeLayers); then every layer is marked dirty.
        @returns the effect layer afterwards (null when there is none)
    */
    Layer* randomizeEffect (LayerManager& stack, LayerCallback* callback);
}
