#pragma once

#include "layers/LayerPanel.h"
#include "widgets/KwComponent.h"

/** The container of a layer's side panel: an empty-named kit component. The interface tree that
    shows it takes it from the layer (Layer::takePanel) and then owns it.
*/
class EffectPanelContainer : public KwComponent,
                             public LayerPanel
{
public:
    EffectPanelContainer() : KwComponent (juce::String()) {}
    ~EffectPanelContainer() override { deleteOwnedChildren(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectPanelContainer)
};

/** The interface's maker of layer panels: containers are EffectPanelContainers and option pages
    EffectOptionPages, so the interface reaches them as components with dynamic_cast
    (juce::Component, KwMainTabComponent).

    Installed once at start-up by the program with a window (install); the batch job and the
    tools never install it, so their layers make no component. Message thread only.
*/
class EffectPanelFactory : public LayerPanelFactory
{
public:
    std::unique_ptr<LayerPanel> createPanel() override;
    std::unique_ptr<LayerOptionPage> createOptionPage (bool scrolling) override;

    /** Installs the process-wide factory (LayerPanelFactory::setInstance); calling it again does nothing new. */
    static void install();
};
