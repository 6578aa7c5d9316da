/*
 * Paints both frames through one shared function; the two components differ only in the line width
 * they pass.
 */
#include "widgets/WhiteTurquoiseBorderComponent.h"

namespace
{
    void paintWhiteTurquoiseFrame (juce::Graphics& g, int width, int height, int lineWidth)
    {
        g.setColour (juce::Colours::white);
        g.drawRect (0, 0, width, height, lineWidth);
        g.setColour (juce::Colour (78, 191, 208));
        // Inset by lineWidth on each side: a 100 by 50 component with width 2 gets a 96 by 46
        // rectangle at (2, 2).
        g.drawRect (lineWidth, lineWidth, width - 2 * lineWidth, height - 2 * lineWidth, lineWidth);
    }
}

void WhiteTurquoiseBorderComponent::paint (juce::Graphics& g)
{
    paintWhiteTurquoiseFrame (g, getWidth(), getHeight(), 1);
}

void WhiteTurquoiseThickBorderComponent::paint (juce::Graphics& g)
{
    paintWhiteTurquoiseFrame (g, getWidth(), getHeight(), 2);
}
