/*
 * Holds the geometry and movement of an alert box. The calls build on each other: place sets the
 * hidden start, slideIn and slideOut move relative to the current bounds, and rest pins the place
 * where slideIn ends.
 */
#include "widgets/KwAlertFrame.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwDialogArtwork.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwPanelComponent.h"

namespace KwAlertFrame
{
KwWorkspaceController* place (KwComponent& alert)
{
    auto* controller = KwWorkspaceController::getInstance();
    // The size comes first because the expression below reads width: a workspace 1024 wide gives
    // left 512 - 300 = 212.
    alert.setSize (600, 200);

    if (controller != nullptr)
    {
        controller->getWorkspaceComponent().addAndMakeVisible (alert);
        setBoundsExpression (alert, "(parent.width / 2) - (width / 2), -201, left + 600, top + 200");
    }
    else
    {
        alert.setBounds (0, -201, 600, 200);
    }

    return controller;
}

void addPanelAndIcon (KwComponent& alert, const juce::String& iconBounds)
{
    auto* panel = alert.addOwnedChild (std::make_unique<KwDialogPanelComponent>());
    setBoundsExpression (*panel, "0, 0, left + parent.width, top + parent.height");
    panel->buildPanel();

    auto icon = std::make_unique<KwImageComponent> (juce::String());
    icon->setImage (KwDialogArtwork::applicationIcon(), juce::RectanglePlacement::stretchToFit);
    setBoundsExpression (*alert.addOwnedChild (std::move (icon)), iconBounds);
}

void slideIn (EaseComponentAnimator& animator, juce::Component& alert)
{
    const auto b = alert.getBounds();
    // -201 + 200 - 24 = -25. The curve overshoots by about a tenth of the 176 pixels, which the 25
    // hidden ones absorb.
    animator.animateComponent (&alert, b.withY (b.getY() + b.getHeight() - 24), 1.0f, 300, false, 0.0, 0.0, 10);
}

void slideOut (EaseComponentAnimator& animator, juce::Component& alert)
{
    const auto b = alert.getBounds();
    // From rest this ends at -25 - 200 - 47 = -272.
    animator.animateComponent (&alert, b.withY (b.getY() - b.getHeight() - 47), 1.0f, 300, false, 0.0, 0.0, 9);
}

void rest (juce::Component& alert)
{
    setBoundsExpression (alert, "(parent.width / 2) - (width / 2), -25, left + 600, top + 200");
}
}
