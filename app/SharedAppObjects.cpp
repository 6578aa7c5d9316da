/*
 * A function-local static pointer holds the one instance; get(), exists() and destroy() share it
 * through holder(), so a reset pointer makes the next get() build afresh.
 */
#include "app/SharedAppObjects.h"

#include "app/SettingsFile.h"
#include "layers/LayerManager.h"
#include "layers/LayerPrototypeList.h"
#include "widgets/KwSharedLookAndFeels.h"

namespace
{
std::unique_ptr<SharedAppObjects>& holder()
{
    static std::unique_ptr<SharedAppObjects> instance;
    return instance;
}
}

SharedAppObjects& SharedAppObjects::get()
{
    auto& h = holder();

    if (h == nullptr)
        h.reset (new SharedAppObjects());

    return *h;
}

bool SharedAppObjects::exists() noexcept
{
    return holder() != nullptr;
}

void SharedAppObjects::destroy()
{
    holder().reset();
    destroySharedLookAndFeels();
}

SharedAppObjects::~SharedAppObjects()
{
    if (settings != nullptr)
        settings->saveIfNeeded();

    // Reset by hand: left to the members' own destruction, settings would go before layerStack.
    layerStack.reset();
    gLayerEffectRegistry.clear();
    gSubLayerEffectRegistry.clear();
    settings.reset();
}
