#pragma once

#include "widgets/KwComponent.h"

#include <cstdint>

/** A flat fill given as four bytes in memory order alpha, red, green, blue; opaque white at first.
    Hover overlays and panels derive from it.
*/
class KwColorComponent : public KwComponent
{
public:
    KwColorComponent();

    /** Stores the colour (4 bytes: alpha, red, green, blue); shown at the next repaint. */
    virtual void setFillColour (const std::uint8_t* argb);

    /** The stored colour as a framework colour. */
    juce::Colour getFillColour() const noexcept;

    /** Fills the area being repainted. */
    void paint (juce::Graphics& g) override;

private:
    std::uint8_t colour[4] { 255, 255, 255, 255 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwColorComponent)
};

/** A flat fill in a framework colour that owners assign directly; transparent black at first. */
class ColorComponent : public KwComponent
{
public:
    ColorComponent() = default;

    /** Fills the area being repainted. */
    void paint (juce::Graphics& g) override;

    juce::Colour colour { juce::Colours::transparentBlack };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorComponent)
};
