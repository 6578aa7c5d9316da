#include "widgets/KwWorkspaceController.h"

namespace
{
    KwWorkspaceController* registeredController = nullptr;
}

KwWorkspaceController::~KwWorkspaceController()
{
    if (registeredController == this)
        registeredController = nullptr;
}

KwWorkspaceController* KwWorkspaceController::getInstance() noexcept
{
    return registeredController;
}

void KwWorkspaceController::setInstance (KwWorkspaceController* controller) noexcept
{
    registeredController = controller;
}

void KwWorkspaceController::returnKeyboardFocus()
{
    auto* controller = registeredController;

    if (controller == nullptr || controller->isShuttingDown())
        return;

    auto& workspace = controller->getWorkspaceComponent();
    auto* window = workspace.getTopLevelComponent();

    if (window == nullptr || ! window->isShowing())
        return;

    // A control inside the window that holds the keyboard keeps it (a text box being typed in);
    // only a keyboard that went nowhere, or to the bare window, is brought back.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
        focused != nullptr && focused != window && window->isParentOf (focused) && focused->isShowing())
        return;

    // A pop-up still open inside the window keeps the keyboard; a box of its own (a top-level
    // window) is left alone.
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
    {
        if (window->isParentOf (modal) && modal->isShowing())
            modal->grabKeyboardFocus();

        return;
    }

    if (auto* canvas = controller->getCanvasComponent(); canvas != nullptr && canvas->isShowing())
        canvas->grabKeyboardFocus();
    else if (workspace.isShowing())
        workspace.grabKeyboardFocus();
}
