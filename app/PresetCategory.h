#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

class Layer;

/** A named group of layer prototypes shown by the style browser: one default object per
    layer type (kept by the prototype registry, never by a layer stack) and a 128 x 128 icon.
*/
struct PresetCategory
{
    std::vector<Layer*> prototypes;
    juce::String name;
    juce::Image icon;
};
