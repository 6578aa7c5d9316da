/*
 * Gives kit components their shared endings: children are deleted on destruction, and a close
 * request by default only tells the model-input callback.
 */
#include "widgets/KwComponent.h"

bool requestCloseOf (juce::Component* component)
{
    // A null component fails the cast too and gives false.
    if (auto* closable = dynamic_cast<KwCloseRequest*> (component))
    {
        closable->requestClose();
        return true;
    }
    return false;
}

KwComponent::KwComponent (const juce::String& name)
    : juce::Component (name)
{
}

KwComponent::~KwComponent()
{
    deleteOwnedChildren();
}

void KwComponent::deleteOwnedChildren()
{
    deleteChildrenLastFirst (*this);
}

void KwComponent::requestClose()
{
    if (modelInputCallback != nullptr)
        modelInputCallback->inputClosed (this);
}
