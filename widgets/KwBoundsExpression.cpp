/*
 * Parses the four expressions and applies them through the framework's relative rectangle.
 */
#include "widgets/KwBoundsExpression.h"

void setBoundsExpression (juce::Component& component, const juce::String& expression)
{
    juce::RelativeRectangle (expression).applyToComponent (component);
}
