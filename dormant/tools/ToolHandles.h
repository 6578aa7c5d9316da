#pragma once

#include <juce_graphics/juce_graphics.h>

/** The round drag handle the dormant tools draw over the canvas (view pixels). */
namespace ToolHandles
{
    /** A grey (128, 128, 128) disc of radius + 1 around centre under a disc of radius in fill. */
    void paintHandle (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour fill = juce::Colours::white);
}
