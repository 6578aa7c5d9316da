#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GenericAppComponent;

/** The bar between the layer panel and the effect controls in the layered mode: drawn as the
    "tab_breaker_bar_gradient" band with the "tab_breaker_bar_dot" grip in its middle, and, when
    moved, it has the workspace lay the effect panel out again (which also stores the sizes).
    Message thread only.
*/
class GenericAppComponentStretchableLayoutResizerBar : public juce::StretchableLayoutResizerBar
{
public:
    /** @param splitter  the workspace's splitter layout (item 1 is the bar); borrowed
        @param owner   the workspace, told when the bar moved; borrowed
    */
    GenericAppComponentStretchableLayoutResizerBar (juce::StretchableLayoutManager& splitter, GenericAppComponent& owner);

    void paint (juce::Graphics& g) override;
    void hasBeenMoved() override;

private:
    GenericAppComponent& owner;
    juce::Image gradient, dot;   // loaded on first paint

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppComponentStretchableLayoutResizerBar)
};
