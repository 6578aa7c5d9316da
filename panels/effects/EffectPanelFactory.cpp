/*
 * Chooses a layer's editor by its run-time type and registers one static factory as the source of
 * panels.
 */
#include "panels/effects/EffectPanelFactory.h"

#include "panels/effects/TwoToneEditor.h"

std::unique_ptr<LayerPanel> EffectPanelFactory::createPanel (Layer& layer)
{
    // Tested first, since a TwoTone that is also a Watercolor would match the next cast.
    if (auto* twoTone = dynamic_cast<TwoTone*> (&layer))
        return std::make_unique<TwoToneEditor> (*twoTone);

    if (auto* watercolor = dynamic_cast<Watercolor*> (&layer))
        return std::make_unique<WatercolorEditor> (*watercolor);

    return std::make_unique<LayerEditor> (layer);
}

void EffectPanelFactory::install()
{
    static EffectPanelFactory factory;
    LayerPanelFactory::setInstance (&factory);
}
