#include "widgets/KwAlertFrame.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwDialogArtwork.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwPanelComponent.h"

#include <algorithm>

namespace
{
/** Gives the keyboard to alert's next (previous) control that takes it, round the ends. */
void moveKeyboard (juce::Component& alert, bool backwards)
{
    const auto controls = juce::KeyboardFocusTraverser().getAllComponents (&alert);

    if (controls.empty())
        return;

    const auto count = (int) controls.size();
    const auto found = std::find (controls.begin(), controls.end(), juce::Component::getCurrentlyFocusedComponent());
    int next = backwards ? count - 1 : 0;

    if (found != controls.end())
        next = ((int) (found - controls.begin()) + (backwards ? count - 1 : 1)) % count;

    controls[(size_t) next]->grabKeyboardFocus();
}
}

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

juce::Button* returnButton (const juce::Component& alert, juce::Button* defaultButton)
{
    if (auto* holder = juce::Component::getCurrentlyFocusedComponent(); holder != nullptr && alert.isParentOf (holder))
        if (auto* button = dynamic_cast<juce::Button*> (holder))
            return button;

    return defaultButton;
}

juce::Button* buttonForKey (const juce::KeyPress& key, const juce::Component& alert,
                            juce::Button* defaultButton, juce::Button* cancelButton)
{
    if (key == juce::KeyPress (juce::KeyPress::returnKey))
        return returnButton (alert, defaultButton);

    if (key == juce::KeyPress (juce::KeyPress::spaceKey))
        return returnButton (alert, nullptr);

    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
        return cancelButton;

    return nullptr;
}

bool handleKey (const juce::KeyPress& key, juce::Component& alert,
                juce::Button* defaultButton, juce::Button* cancelButton)
{
    if (key.isKeyCode (juce::KeyPress::tabKey))
    {
        const auto mods = key.getModifiers();

        if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return true;

        moveKeyboard (alert, mods.isShiftDown());
        return true;
    }

    auto* button = buttonForKey (key, alert, defaultButton, cancelButton);

    if (button != nullptr)
        button->triggerClick();

    return button != nullptr;
}

void drawReturnMark (juce::Graphics& g, const juce::Component& alert, juce::Button* defaultButton)
{
    auto* button = returnButton (alert, defaultButton);

    if (button == nullptr || ! button->isVisible())
        return;

    // A pill round a caption button, a rounded square round a square one (a colour chip).
    const auto ring = alert.getLocalArea (button->getParentComponent(), button->getBounds()).toFloat().expanded (3.0f);
    const auto corner = button->getWidth() > button->getHeight() ? ring.getHeight() / 2.0f - 1.0f : 4.0f;
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.drawRoundedRectangle (ring.reduced (1.0f), corner, 2.0f);
}

ReturnMarkFollower::ReturnMarkFollower (juce::Component& alertToRepaint) : alert (alertToRepaint)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ReturnMarkFollower::~ReturnMarkFollower()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void ReturnMarkFollower::globalFocusChanged (juce::Component*)
{
    alert.repaint();
}
}
