#pragma once

#include "layers/LayerPanel.h"

/** The interface's maker of layer editors: a TwoToneEditor for a TwoTone layer, a
    WatercolorEditor for a Watercolor layer and a plain LayerEditor (its option pages only) for
    any other layer. The interface reaches an editor's pages through LayerEditor::of.

    Installed once at start-up by the program with a window (install); the batch job and the
    tools never install it, so their layers make no component. Message thread only.
*/
class EffectPanelFactory : public LayerPanelFactory
{
public:
    std::unique_ptr<LayerPanel> createPanel (Layer& layer) override;

    /** Installs the process-wide factory (LayerPanelFactory::setInstance); calling it again does nothing new. */
    static void install();
};
