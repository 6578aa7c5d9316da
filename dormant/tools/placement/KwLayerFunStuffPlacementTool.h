#pragma once

#include "dormant/tools/placement/KwFunStuffPlacementTool.h"
#include "dormant/tools/LayerChangedDelegate.h"

/** The fun-item placement tool of the layered mode: edits the placed pictures of every layer
    that holds some, following the layer panel's selection. Message thread only.
*/
class KwLayerFunStuffPlacementTool : public KwFunStuffPlacementTool, public LayerChangedDelegate
{
public:
    KwLayerFunStuffPlacementTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    ~KwLayerFunStuffPlacementTool() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLayerFunStuffPlacementTool)
};
