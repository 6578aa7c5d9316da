/*
 * Passes both window handles to the framework internals and returns their answer.
 */
#include "widgets/KwTransientHint.h"

#include "frameworkinternals/gui/WindowSystemInternals.h"

namespace KwTransientHint
{
bool set (void* window, void* owner)
{
    return FrameworkInternals::markTransientFor (window, owner);
}
}
