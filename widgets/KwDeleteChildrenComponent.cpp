/*
 * Deletes the children before the framework's destructor runs, which would only detach them.
 */
#include "widgets/KwDeleteChildrenComponent.h"


KwDeleteChildrenComponent::KwDeleteChildrenComponent (const juce::String& name)
    : juce::Component (name)
{
}

KwDeleteChildrenComponent::~KwDeleteChildrenComponent()
{
    deleteChildrenLastFirst (*this);
}
