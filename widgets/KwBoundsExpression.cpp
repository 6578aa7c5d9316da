#include "widgets/KwBoundsExpression.h"

void setBoundsExpression (juce::Component& component, const juce::String& expression)
{
    component.getProperties().set ("kwBoundsExpression", expression);
    juce::RelativeRectangle (expression).applyToComponent (component);
}

juce::String getBoundsExpression (const juce::Component& component)
{
    return component.getProperties()["kwBoundsExpression"].toString();
}
