/*
 * Fills a global registry with effect prototypes on demand and builds a stack's effect layer from
 * one of them. Registration looks up class names first, so it can be repeated without adding
 * duplicates.
 */
#include "document/EffectCatalogue.h"

#include "layers/LayerPrototypeList.h"
#include "layers/TwoTone.h"
#include "layers/Watercolor.h"

namespace EffectCatalogue
{
void registerEffectTypes()
{
    if (gLayerEffectRegistry.findByClassName (Watercolor().getClassName()) == nullptr)
        gLayerEffectRegistry.add (std::make_unique<Watercolor>());

    if (gLayerEffectRegistry.findByClassName (TwoTone().getClassName()) == nullptr)
        gLayerEffectRegistry.add (std::make_unique<TwoTone>());
}

int getNumEffectTypes()
{
    registerEffectTypes();
    return gLayerEffectRegistry.size();
}

Layer* selectEffectType (LayerManager& stack, int index, LayerCallback* callback)
{
    registerEffectTypes();
    auto* prototype = gLayerEffectRegistry.getPrototype (index);

    if (stack.getImageLayer() == nullptr || prototype == nullptr)
        return stack.getEffectLayer();

    // Choosing the type already in place keeps that layer, with its settings and its existing
    // callback.
    if (auto* current = stack.getEffectLayer())
        if (current->getClassName() == prototype->getClassName())
            return current;

    auto layer = prototype->createInstance();
    layer->setCallback (callback);
    // The raw pointer is taken before the move, which leaves layer empty.
    auto* taken = layer.get();

    // A null result alone is no refusal; the stack must also hold some other layer.
    if (stack.setEffectLayer (std::move (layer)) == nullptr && stack.getEffectLayer() != taken)
        return stack.getEffectLayer();

    stack.selectLayer (taken, true);
    stack.markDirtyFrom (taken, false);
    return taken;
}

int pickRandomEffectIndex()
{
    juce::Random generator (1);
    generator.setSeedRandomly();
    // nextInt needs a bound above zero; with two types it gives 0 or 1.
    return generator.nextInt (juce::jmax (1, getNumEffectTypes()));
}

Layer* randomizeEffect (LayerManager& stack, LayerCallback* callback)
{
    auto* layer = selectEffectType (stack, pickRandomEffectIndex(), callback);
    // Runs after the selection so that a newly made layer gets random settings too.
    stack.randomizeLayers();
    stack.markAllDirty();
    return layer;
}
}
