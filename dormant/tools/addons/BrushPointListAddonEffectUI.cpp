#include "dormant/tools/addons/BrushPointListAddonEffectUI.h"

#include "dormant/tools/KwBrushLineTool.h"
#include "imaging/stored/KwPropertySet.h"
#include "layers/Layer.h"
#include "layers/LayerCallback.h"

#include <cmath>

void BrushPointListAddonEffectUI::createTools (Layer* layer)
{
    (void) layer;   // the tools belong to the owner

    if (brushOnTool != nullptr)
        return;

    buildTools (0.2f);
    brushOnTool->setSecondListener (this);
    brushOffTool->setSecondListener (this);
}

void BrushPointListAddonEffectUI::attach (Layer* layer)
{
    if (suppressTools)
        return;

    createTools (layer);
    handToolsToOwner();
    applySizeAndOpacity();
}

void BrushPointListAddonEffectUI::loadState (const KwPropertySet& set, const LayerStorageOptions& options)
{
    (void) options;
    // A stored size outside the sliders' range (or not a number) would build an absurd brush.
    const auto size = set.getDoubleValue ("HandTintBrushBrushSize", 120.0);
    setSharedBrushSize (std::isfinite (size) ? juce::jlimit (minimumBrushSize, maximumBrushSize, (float) size) : 120.0f);
    KwStroke::setDefaultOpacity ((float) set.getDoubleValue ("HandTintBrushBrushOpacity", 1.0));
    selectedTool = set.getIntValue ("HandTintBrushSelectedTool", 0);
}

void BrushPointListAddonEffectUI::saveState (KwPropertySet& set, const LayerStorageOptions& options)
{
    (void) options;
    set.setValue ("HandTintBrushBrushSize", KwPropertySet::formatDouble (getSharedBrushSize()));
    set.setValue ("HandTintBrushBrushOpacity", KwPropertySet::formatDouble (KwStroke::getDefaultOpacity()));
    set.setIntValue ("HandTintBrushSelectedTool", selectedTool);
}

void BrushPointListAddonEffectUI::applySizeAndOpacity()
{
    for (auto* tool : { brushOnTool, brushOffTool })
    {
        if (tool == nullptr)
            continue;

        tool->setBrushSize (getSharedBrushSize());
        tool->setBrushOpacity (KwStroke::getDefaultOpacity());
        tool->viewChanged();
    }
}

void BrushPointListAddonEffectUI::controlChanged (const juce::String& controlName, const juce::var& value)
{
    (void) value;
    applySizeAndOpacity();

    if (controlName == "resetToolButton")
    {
        strokes.clear();

        for (auto* tool : { brushOnTool, brushOffTool })
            if (tool != nullptr)
                tool->clearPoints();
    }

    refreshControls();
}

void BrushPointListAddonEffectUI::activationChanged (KwTool* tool, bool active)
{
    if (tool == nullptr || ! active)
        return;

    if (panelBuilt)
    {
        if (tool->getName() == "brushOnTool")
            selectedTool = 0;
        else if (tool->getName() == "brushOffTool")
            selectedTool = 1;
    }

    if (owner != nullptr)
        owner->controlChanged (tool->getName(), {});
}

bool BrushPointListAddonEffectUI::keyPressed (const juce::KeyPress& key)
{
    const auto c = juce::CharacterFunctions::toUpperCase (key.getTextCharacter());

    if (c == 'B' || c == 'O' || c == 'E')
    {
        auto* tool = c == 'E' ? brushOffTool : brushOnTool;

        if (tool != nullptr && ! tool->isActive() && owner != nullptr && owner->getCallback() != nullptr)
            owner->getCallback()->activateTool (tool);

        return false;
    }

    float size = getSharedBrushSize();

    if (c == '[')
    {
        if (size <= 0.0f)
            return false;
        size = juce::jmax (minimumBrushSize, size - 25.0f);
    }
    else if (c == ']')
    {
        if (size >= maximumBrushSize)
            return false;
        size = juce::jmin (maximumBrushSize, size + 25.0f);
    }
    else
    {
        return false;
    }

    setSharedBrushSize (size);
    applySharedSize();
    refreshControls();
    return true;
}
