#pragma once

#include "widgets/KwComponent.h"

/** A frame: a 1-pixel white outline round the whole component and a 1-pixel turquoise
    (78, 191, 208) outline inside it.
*/
class WhiteTurquoiseBorderComponent : public KwComponent
{
public:
    explicit WhiteTurquoiseBorderComponent (const juce::String& name) : KwComponent (name) {}
    void paint (juce::Graphics& g) override;
};

/** The same frame with 2-pixel outlines. */
class WhiteTurquoiseThickBorderComponent : public KwComponent
{
public:
    explicit WhiteTurquoiseThickBorderComponent (const juce::String& name) : KwComponent (name) {}
    void paint (juce::Graphics& g) override;
};
