/*
 * Registers the product's layer types, reusing prototypes already in the registry so that a
 * repeated call creates no duplicates.
 */
#include "app/MorvaneAppComponent.h"

#include "layers/LayerPrototypeList.h"
#include "layers/TwoTone.h"
#include "layers/Watercolor.h"

namespace
{
/** The registered prototype of LayerType, registering one when there is none yet. */
template <typename LayerType>
Layer* findOrRegisterPrototype()
{
    // Needed for its class name; discarded if a match exists.
    auto prototype = std::make_unique<LayerType>();

    if (auto* existing = gLayerEffectRegistry.findByClassName (prototype->getClassName()))
        return existing;

    return gLayerEffectRegistry.add (std::move (prototype));
}
}

void MorvaneAppComponent::registerLayerTypes()
{
    registerLayerType (findOrRegisterPrototype<Watercolor>());
    registerLayerType (findOrRegisterPrototype<TwoTone>());
}
