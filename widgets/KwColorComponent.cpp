/*
 * Both classes fill just the clip area with one flat colour, held either as bytes or as a
 * framework colour.
 */
#include "widgets/KwColorComponent.h"

#include <cstring>

KwColorComponent::KwColorComponent() = default;

void KwColorComponent::setFillColour (const std::uint8_t* argb)
{
    jassert (argb != nullptr);
    if (argb != nullptr)
        std::memcpy (colour, argb, 4);
}

juce::Colour KwColorComponent::getFillColour() const noexcept
{
    // Alpha is byte 0 but the last argument: bytes 128, 255, 0, 0 give half-transparent red.
    return juce::Colour::fromFloatRGBA (colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f, colour[0] / 255.0f);
}

void KwColorComponent::paint (juce::Graphics& g)
{
    g.setColour (getFillColour());
    g.fillRect (g.getClipBounds());
}

void ColorComponent::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillRect (g.getClipBounds());
}
