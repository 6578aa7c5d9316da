/*
 * Fills a row with borrowed tool buttons, a divider and the option panel of the active tool. A
 * rebuild empties the row, collects the tools, chooses the active one, lays everything out and
 * only then activates the tool. Between rebuilds, activationChanged swaps just the panel in the
 * holder. Tools and panels belong to others, so they are detached before the component showing
 * them is deleted.
 */
#include "dormant/panels/tools/KwToolTabController.h"

#include "canvas/KwTool.h"
#include "dormant/panels/tools/ToolStripGeometry.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwImageComponent.h"

#include <algorithm>

KwToolTabController::KwToolTabController (LayerManager* stack, KwToolTabWorkspace services)
    : KwComponent (juce::String()), layerManager (stack), workspace (std::move (services))
{
    // The row itself takes no clicks but its children do, so a click between the buttons passes
    // through to the strip.
    row = addOwnedChild (std::make_unique<juce::Component>());
    row->setInterceptsMouseClicks (false, true);
}

KwToolTabController::~KwToolTabController()
{
    // Detaching comes first, so that no tool keeps this strip as its listener and no borrowed
    // panel is still a child when the holder is deleted.
    clearRow();
    optionsHolder.reset();
    divider.reset();
    deleteOwnedChildren();
}

void KwToolTabController::resized()
{
    row->setBounds (getLocalBounds());

    if (blocker != nullptr)
        blocker->setBounds (getLocalBounds());
}

void KwToolTabController::clearRow()
{
    // The cast skips the divider and the holder, which share the row with the tools.
    for (int i = row->getNumChildComponents(); --i >= 0;)
        if (auto* tool = dynamic_cast<KwTool*> (row->getChildComponent (i)))
            tool->setFirstListener (nullptr);

    row->removeAllChildren();

    if (optionsHolder != nullptr)
        optionsHolder->removeAllChildren();   // the panel on show belongs to its tool
}

std::vector<KwTool*> KwToolTabController::collectTools (Layer*& currentLayer, bool& oneSelected) const
{
    std::vector<KwTool*> tools;

    if (workspace.sharedTools)
        for (auto* tool : workspace.sharedTools())
            if (tool != nullptr)
                tools.push_back (tool);

    currentLayer = layerManager != nullptr ? layerManager->getSelectedLayer() : nullptr;
    oneSelected = layerManager != nullptr && layerManager->getSelectedLayers().size() == 1;

    // A layer tool that is also shared is skipped, so it takes one slot in the strip and not two.
    if (oneSelected && currentLayer != nullptr)
        for (const auto& layerTool : currentLayer->getTools())
            if (auto* tool = dynamic_cast<KwTool*> (layerTool.get()))
                if (std::find (tools.begin(), tools.end(), tool) == tools.end())
                    tools.push_back (tool);

    return tools;
}

void KwToolTabController::rebuild (bool showOptions)
{
    clearRow();

    Layer* currentLayer = nullptr;
    bool oneSelected = false;
    const auto tools = collectTools (currentLayer, oneSelected);

    if (tools.empty())
        return;

    // Compares addresses only: the old active tool may have gone with its layer, so it must not be
    // dereferenced until it is found in the new list.
    auto isShown = [&tools] (const KwTool* tool) { return std::find (tools.begin(), tools.end(), tool) != tools.end(); };

    if (! isShown (activeTool))
        activeTool = nullptr;

    // The layer's default tool wins unless the workspace keeps the active one. Failing both, a
    // still listed active tool stays, then the workspace's current tool is taken, then the layer's
    // first tool.
    if (oneSelected && currentLayer != nullptr)
    {
        auto* layerDefault = dynamic_cast<KwTool*> (currentLayer->getDefaultTool());
        const bool keeps = activeTool != nullptr && workspace.keepsAcrossLayers && workspace.keepsAcrossLayers (*activeTool);

        if (layerDefault != nullptr && ! keeps)
            activeTool = layerDefault;
    }

    if (activeTool == nullptr && workspace.currentTool)
        activeTool = workspace.currentTool();

    if (activeTool == nullptr && oneSelected && currentLayer != nullptr && ! currentLayer->getTools().empty())
        activeTool = dynamic_cast<KwTool*> (currentLayer->getTools().front().get());

    const auto layout = layoutToolTabStrip ((int) tools.size());

    for (size_t i = 0; i < tools.size(); ++i)
    {
        auto* tool = tools[i];
        row->addAndMakeVisible (tool);
        tool->setFirstListener (this);
        setBoundsExpression (*tool, juce::String::formatted ("%d, 3, left + 24, top + 24", layout.buttonX[i]));
    }

    auto image = std::make_unique<KwImageComponent> (juce::String());
    image->setImage (getInterfaceImage ("icon_vert_divider"), juce::RectanglePlacement::stretchToFit);
    // Replacing the old divider deletes it; clearRow has already taken it out of the row.
    divider = std::move (image);
    row->addAndMakeVisible (*divider);
    setBoundsExpression (*divider, juce::String::formatted ("%d, 3, left + 2, top + 23", layout.dividerX));

    optionsHolder = std::make_unique<juce::Component> ("toolInsideUIComponent");
    row->addChildComponent (*optionsHolder);
    // The holder is 27 pixels high, which reaches the lower edge of the buttons (3 + 24). It is as
    // wide as the whole row although it starts further right, so its end runs past the row's edge.
    setBoundsExpression (*optionsHolder, juce::String::formatted ("%d, 0, left + parent.width, top + 24 + 3", layout.optionsX));
    optionsHolder->setVisible (showOptions);

    if (activeTool != nullptr)
    {
        // The holder has to exist by now, because activationChanged ignores calls without one.
        if (workspace.activateTool)
            workspace.activateTool (activeTool);

        // If activating the tool led to activationChanged, a panel is already in the holder, so it
        // is emptied again before the final one goes in.
        optionsHolder->removeAllChildren();
        optionsHolder->addAndMakeVisible (activeTool->getOptionPanel());
    }
}

void KwToolTabController::activationChanged (KwTool* tool, bool active)
{
    if (tool == nullptr || optionsHolder == nullptr)
        return;

    optionsHolder->removeAllChildren();

    // A layer's own tool gets its panel shown without becoming activeTool.
    if (active && workspace.sharedTools)
    {
        const auto shared = workspace.sharedTools();
        if (std::find (shared.begin(), shared.end(), tool) != shared.end())
            activeTool = tool;
    }

    optionsHolder->addAndMakeVisible (tool->getOptionPanel());
}

void KwToolTabController::enablementChanged()
{
    if (blocker != nullptr)
    {
        // Takes over the raw pointer, so the old blocker is deleted at the end of this block,
        // after it has left the strip.
        std::unique_ptr<KwComponent> old (blocker);
        removeChildComponent (old.get());
        blocker = nullptr;
    }

    if (! isEnabled())
    {
        blocker = addOwnedChild (std::make_unique<KwComponent> ("blockingComponent"));
        setBoundsExpression (*blocker, "0, 0, left + parent.width, top + parent.height");
    }
}
