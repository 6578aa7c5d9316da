#include "widgets/KwDeleteChildrenComponent.h"

#include "widgets/KwComponent.h"

KwDeleteChildrenComponent::KwDeleteChildrenComponent (const juce::String& name)
    : juce::Component (name)
{
}

KwDeleteChildrenComponent::~KwDeleteChildrenComponent()
{
    deleteChildrenLastFirst (*this);
}
