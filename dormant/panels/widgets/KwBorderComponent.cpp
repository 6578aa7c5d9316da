/*
 * Draws a two-pixel frame along the component's edge: at 100 x 50 the black ring measures 98 x 48,
 * one pixel further in.
 */
#include "dormant/panels/widgets/KwBorderComponent.h"

KwBorderComponent::KwBorderComponent (juce::Colour outlineColour)
    : KwComponent (juce::String()), colour (outlineColour)
{
}

KwBorderComponent::~KwBorderComponent()
{
    deleteOwnedChildren();
}

void KwBorderComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.drawRect (1, 1, getWidth() - 2, getHeight() - 2, 1);
    g.setColour (colour);
    g.drawRect (0, 0, getWidth(), getHeight(), 1);
}
