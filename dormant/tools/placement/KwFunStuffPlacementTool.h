#pragma once

#include "dormant/tools/placement/KwPlacementTool.h"

/** The placement tool for placed pictures and speech bubbles (fun items). Message thread only. */
class KwFunStuffPlacementTool : public KwPlacementTool
{
public:
    KwFunStuffPlacementTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    ~KwFunStuffPlacementTool() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwFunStuffPlacementTool)
};
