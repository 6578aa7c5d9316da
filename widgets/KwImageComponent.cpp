/*
 * Sets up a named image view with centred placement, which scales the picture in proportion to
 * fit.
 */
#include "widgets/KwImageComponent.h"

KwImageComponent::KwImageComponent (const juce::String& name)
    : juce::ImageComponent (name)
{
    setImagePlacement (juce::RectanglePlacement::centred);
}
