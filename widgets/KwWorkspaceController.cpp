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
