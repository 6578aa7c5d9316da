#include "widgets/KwInputCloseComponent.h"

#include "widgets/KwWorkspaceController.h"

KwInputCloseComponent::KwInputCloseComponent (const juce::String& name, bool keys)
    : KwComponent (name), closedByKeys (keys)
{
    // Closed by keys it is a dialog: a close of the window refused under it rings the bell.
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->beginModal (this, closedByKeys);
}

KwInputCloseComponent::~KwInputCloseComponent()
{
    deleteOwnedChildren();
}

void KwInputCloseComponent::requestClose()
{
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->endModal (this);
    else if (isCurrentlyModal (false))
        exitModalState (0);

    if (auto* callback = getModelInputCallback())
        callback->inputClosed (this);

    delete this;
}

void KwInputCloseComponent::inputAttemptWhenModal()
{
    juce::Component::SafePointer<KwInputCloseComponent> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self != nullptr)
            self->requestClose();
    });
}

bool KwInputCloseComponent::keyPressed (const juce::KeyPress& key)
{
    if (! closedByKeys || ! (key == juce::KeyPress (juce::KeyPress::returnKey) || key == juce::KeyPress (juce::KeyPress::escapeKey)))
        return false;

    requestClose();   // deletes this: the framework's key handling stops at a deleted target
    return true;
}
