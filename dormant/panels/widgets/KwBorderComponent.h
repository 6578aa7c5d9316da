#pragma once

#include "widgets/KwComponent.h"

/** A frame: a 1-pixel black outline just inside a 1-pixel outline in its colour. It draws nothing
    inside.
*/
class KwBorderComponent : public KwComponent
{
public:
    /** @param colour  the outer outline's colour */
    explicit KwBorderComponent (juce::Colour colour);
    ~KwBorderComponent() override;

    void paint (juce::Graphics& g) override;

    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwBorderComponent)
};
