/*
 * Routes modal entry and exit through the workspace controller when one is registered.
 */
#include "canvas/WorkspaceHost.h"

#include "widgets/KwWorkspaceController.h"

void WorkspaceHost::beginModal (juce::Component& component, bool alertSound)
{
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->beginModal (&component, alertSound);
    else
        component.enterModalState (false);
}

void WorkspaceHost::endModal (juce::Component& component, int result)
{
    // Skipped when the component is no longer modal, so a repeated call keeps the first result.
    if (component.isCurrentlyModal (false))
        component.exitModalState (result);

    if (auto* controller = KwWorkspaceController::getInstance())
        controller->endModal (&component);
}
