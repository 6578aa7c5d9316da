/*
 * Holds one tool's record and, on destruction, detaches its option panel from the component
 * showing it.
 */
#include "dormant/panels/tools/KwToolLayoutComponent.h"

KwToolLayoutComponent::KwToolLayoutComponent (const juce::String& nameToUse, const juce::Image& normal,
                                              const juce::Image& over, const juce::Image& down,
                                              std::unique_ptr<juce::Component> panel, KwTool* toolToUse)
    : tool (toolToUse), optionPanel (std::move (panel)), name (nameToUse),
      normalImage (normal), overImage (over), downImage (down)
{
}

KwToolLayoutComponent::~KwToolLayoutComponent()
{
    // This runs before the members are destroyed, so the panel has left its holder by the time it
    // is deleted.
    if (optionPanel != nullptr)
        if (auto* holder = optionPanel->getParentComponent())
            holder->removeChildComponent (optionPanel.get());
}
