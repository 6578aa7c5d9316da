#pragma once

#include "dormant/tools/placement/KwPlacementTool.h"
#include "dormant/items/KwTransform.h"

/** The placement tool whose edge and corner drags resize an item about its centre. Message
    thread only.
*/
class KwCenterResizePlacementTool : public KwPlacementTool
{
public:
    KwCenterResizePlacementTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    ~KwCenterResizePlacementTool() override;

private:
    KwTransform workingTransform;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwCenterResizePlacementTool)
};
