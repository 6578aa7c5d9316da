/*
 * Unhooks an add-on from its owning layer when it is destroyed.
 */
#include "layers/AddonCallback.h"

#include "layers/Layer.h"

AddonCallback::~AddonCallback()
{
    if (owner != nullptr)
        owner->removeAddon (this);
}
