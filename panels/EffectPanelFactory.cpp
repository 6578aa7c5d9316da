/*
 * Supplies the concrete panel container and option page behind the layer code's abstract factory,
 * once install() has registered the one shared instance.
 */
#include "panels/EffectPanelFactory.h"

#include "panels/EffectOptionPage.h"

std::unique_ptr<LayerPanel> EffectPanelFactory::createPanel()
{
    // The container starts without children; its destructor deletes whatever has been handed to it
    // as owned by then.
    return std::make_unique<EffectPanelContainer>();
}

std::unique_ptr<LayerOptionPage> EffectPanelFactory::createOptionPage (bool scrolling)
{
    return std::make_unique<EffectOptionPage> (scrolling);
}

void EffectPanelFactory::install()
{
    // A function-local static lives until the program ends, so the registered pointer stays valid
    // and repeated calls register the same object.
    static EffectPanelFactory factory;
    LayerPanelFactory::setInstance (&factory);
}
