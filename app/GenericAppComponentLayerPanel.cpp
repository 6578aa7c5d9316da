// The workspace's side of the layered mode's layer panel (LayerControllerDelegate).

#include "app/GenericAppComponentLayers.h"

#include "dormant/panels/layers/LayerController.h"
#include "layers/LayerManager.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwTabSegmentController.h"

// Connects the workspace to the layer panel: a selection rebuilds the effect controls, a layer's
// own tool bar is placed in the strip, and layers are added or cleared. The panel is reached
// through one checked cast, which gives null when the holder is empty or holds another type, so
// callers test the result. Old editors and tabs go before a new effect panel is built.
LayerController* GenericAppComponent::getLayerPanel() const
{
    return dynamic_cast<LayerController*> (layerPanel.getComponent());
}

void GenericAppComponent::layerSelected (Layer* layer)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    // Every layer from index 1 up gives up its editors, the newly selected one included; the layer
    // at index 0 is left alone.
    if (layerStack != nullptr)
        for (int i = 1; i < layerStack->getNumLayers(); ++i)
            layerStack->getLayer (i)->releaseEditors();

    if (mainTabController != nullptr)
        mainTabController->clearTabs();

    panelLayer = nullptr;

    if (layer != nullptr)
        rebuildEffectPanel (*layer);
}

void GenericAppComponent::placeLayerToolBar (Layer& layer)
{
    auto* bar = dynamic_cast<juce::Component*> (layer.attachAddons());

    // With tool tabs the strip shows the layer's tools (showToolTabs rebuilds it).
    if (toolTabStrip != nullptr || subToolInside == nullptr || subToolBar == nullptr)
        return;

    // Only the selected layer's bar shows here, and its layer deletes it.
    subToolInside->removeAllChildren();

    if (bar != nullptr)
    {
        const auto* topBar = findControl ("topBar");
        const juce::String topBarHeight (topBar != nullptr ? topBar->getHeight() : 33);
        const int width = bar->getWidth();
        subToolInside->addAndMakeVisible (bar);
        // Centres the bar at its own width: 101 wide in a parent of 400 gives left 200 - 50 = 150
        // and right 251.
        setBoundsExpression (*bar, juce::String::formatted ("((parent.width / 2) - %d), 0, left + %d, top+parent.height", width / 2, width));
        setBoundsExpression (*subToolBar, "0, " + topBarHeight + ", effectControlComponent.left, top+30");
    }
    else
    {
        // Without a bar the strip is laid over the last 30 pixels of the top bar and then hidden.
        setBoundsExpression (*subToolBar, "0, topBar.bottom - 30, effectControlComponent.left, top+30");
    }

    subToolBar->setVisible (bar != nullptr);
    subToolInside->setVisible (bar != nullptr);
}

void GenericAppComponent::addLayerOfType (int categoryIndex, int typeIndex)
{
    (void) categoryIndex;   // the first category's types are the ones offered

    auto* panel = getLayerPanel();

    if (panel == nullptr || categories.empty())
        return;

    const auto& prototypes = categories.front().prototypes;

    // The range is checked before the cast to size_t, which would turn -1 into a huge index; with
    // three prototypes 0 to 2 pass.
    if (typeIndex < 0 || typeIndex >= (int) prototypes.size() || prototypes[(size_t) typeIndex] == nullptr)
        return;

    if (auto* added = panel->addLayerRow (createLayer (*prototypes[(size_t) typeIndex]), -1))
        added->invalidate();

    // The framework expects a component to be on screen when it asks for focus.
    if (isShowing())
        grabKeyboardFocus();
}

void GenericAppComponent::resetLayers()
{
    if (layerStack == nullptr || getWorkingPicture() == nullptr)
        return;

    if (mainTabController != nullptr)
        mainTabController->clearTabs();

    for (auto* layer : layerStack->getLayers())
        if (layer != nullptr && layer != layerStack->getLayer (0))
            layer->releaseEditors();

    layerStack->removeLayers (false, true);
    // Cleared before the fresh project starts, so it cannot go on pointing at a removed layer.
    panelLayer = nullptr;
    startFreshProject (true);
}

void GenericAppComponent::grabCanvasFocus()
{
    if (canvasComponent != nullptr && canvasComponent->isShowing())
        canvasComponent->grabKeyboardFocus();
}

void GenericAppComponent::refreshLayerPanel (bool scrollToSelection)
{
    if (auto* panel = getLayerPanel())
    {
        panel->update();

        if (scrollToSelection)
            panel->scrollToSelection();
    }
}

void GenericAppComponentLayers::selectAll()
{
    if (auto* panel = getLayerPanel(); panel != nullptr && isLayeredMode())
        panel->selectAll();
    else
        GenericAppComponent::selectAll();
}
