/*
 * Keeps one process-wide factory pointer, null until setInstance stores one; a later call replaces
 * it.
 */
#include "layers/LayerPanel.h"

namespace
{
    LayerPanelFactory* installedFactory = nullptr;
}

void LayerPanelFactory::setInstance (LayerPanelFactory* factory) noexcept { installedFactory = factory; }
LayerPanelFactory* LayerPanelFactory::getInstance() noexcept              { return installedFactory; }
