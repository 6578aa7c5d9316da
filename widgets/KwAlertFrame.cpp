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
    animator.animateComponent (&alert, b.withY (b.getY() + b.getHeight() - 24), 1.0f, 300, false, 0.0, 0.0, 10);
}

void slideOut (EaseComponentAnimator& animator, juce::Component& alert)
{
    const auto b = alert.getBounds();
    animator.animateComponent (&alert, b.withY (b.getY() - b.getHeight() - 47), 1.0f, 300, false, 0.0, 0.0, 9);
}

void rest (juce::Component& alert)
{
    setBoundsExpression (alert, "(parent.width / 2) - (width / 2), -25, left + 600, top + 200");
}

juce::Button* buttonForKey (const juce::KeyPress& key, const juce::Component& alert,
                            juce::Button* defaultButton, juce::Button* cancelButton)
{
    juce::Button* focused = nullptr;

    if (auto* holder = juce::Component::getCurrentlyFocusedComponent(); holder != nullptr && alert.isParentOf (holder))
        focused = dynamic_cast<juce::Button*> (holder);

    if (key == juce::KeyPress (juce::KeyPress::returnKey))
        return focused != nullptr ? focused : defaultButton;

    if (key == juce::KeyPress (juce::KeyPress::spaceKey))
        return focused;

    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
        return cancelButton;

    return nullptr;
}

bool pressForKey (const juce::KeyPress& key, const juce::Component& alert,
                  juce::Button* defaultButton, juce::Button* cancelButton)
{
    auto* button = buttonForKey (key, alert, defaultButton, cancelButton);

    if (button != nullptr)
        button->triggerClick();

    return button != nullptr;
}

void drawDefaultButtonMark (juce::Graphics& g, const juce::Component& button)
{
    if (! button.isVisible())
        return;

    const auto ring = button.getBounds().toFloat().expanded (3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.drawRoundedRectangle (ring.reduced (1.0f), ring.getHeight() / 2.0f - 1.0f, 2.0f);
}
}
