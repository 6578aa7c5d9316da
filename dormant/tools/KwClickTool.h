#pragma once

#include "canvas/KwTool.h"

/** A canvas tool that reports single clicks, in picture pixels, to its owner; the release that
    ends a two-finger pinch is no click. Message thread only.
*/
class KwClickTool : public KwTool
{
public:
    KwClickTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    ~KwClickTool() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwClickTool)
};
