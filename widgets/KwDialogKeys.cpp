/*
 * Gives dialogs their keyboard handling: Tab moves the focus, Return, Space and Escape press
 * buttons, and a ring marks the button Return would press. Both the key handling and the ring ask
 * returnButton, so the mark and the key agree as long as they are given the same default button.
 * ReturnMarkFollower repaints the dialog when the focus moves, which keeps the ring current.
 */
#include "widgets/KwDialogKeys.h"

#include <algorithm>

namespace
{
/** Gives the keyboard to dialog's next (previous) control that takes it, round the ends. */
void moveKeyboard (juce::Component& dialog, bool backwards)
{
    const auto controls = juce::KeyboardFocusTraverser().getAllComponents (&dialog);

    if (controls.empty())
        return;

    const auto count = (int) controls.size();
    const auto found = std::find (controls.begin(), controls.end(), juce::Component::getCurrentlyFocusedComponent());
    // Used when the focus is on none of the dialog's controls: forwards starts at the first,
    // backwards at the last.
    int next = backwards ? count - 1 : 0;

    if (found != controls.end())
        next = ((int) (found - controls.begin()) + (backwards ? count - 1 : 1)) % count;

    controls[(size_t) next]->grabKeyboardFocus();
}
}

namespace KwDialogKeys
{
juce::Button* returnButton (const juce::Component& dialog, juce::Button* defaultButton)
{
    // A focused button counts only inside this dialog; one in another window leaves the default in
    // place.
    if (auto* holder = juce::Component::getCurrentlyFocusedComponent(); holder != nullptr && dialog.isParentOf (holder))
        if (auto* button = dynamic_cast<juce::Button*> (holder))
            return button;

    return defaultButton;
}

juce::Button* buttonForKey (const juce::KeyPress& key, const juce::Component& dialog,
                            juce::Button* defaultButton, juce::Button* cancelButton)
{
    // The comparison includes modifiers, so Return with Shift held does not match.
    if (key == juce::KeyPress (juce::KeyPress::returnKey))
        return returnButton (dialog, defaultButton);

    if (key == juce::KeyPress (juce::KeyPress::spaceKey))
        return returnButton (dialog, nullptr);

    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
        return cancelButton;

    return nullptr;
}

bool handleKey (const juce::KeyPress& key, juce::Component& dialog,
                juce::Button* defaultButton, juce::Button* cancelButton)
{
    if (key.isKeyCode (juce::KeyPress::tabKey))
    {
        const auto mods = key.getModifiers();

        // Tab with one of these modifiers is used up without moving the focus.
        if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return true;

        moveKeyboard (dialog, mods.isShiftDown());
        return true;
    }

    auto* button = buttonForKey (key, dialog, defaultButton, cancelButton);

    if (button != nullptr)
        button->triggerClick();

    return button != nullptr;
}

void drawReturnMark (juce::Graphics& g, const juce::Component& dialog, juce::Button* defaultButton)
{
    auto* button = returnButton (dialog, defaultButton);

    if (button == nullptr || ! button->isVisible())
        return;

    // A pill round a caption button, a rounded square round a square one (a colour chip).
    const auto ring = dialog.getLocalArea (button->getParentComponent(), button->getBounds()).toFloat().expanded (3.0f);
    // A 97 x 31 button gives a ring 37 high and a corner of 17.5, exactly half the 35 left after
    // the reduction below.
    const auto corner = button->getWidth() > button->getHeight() ? ring.getHeight() / 2.0f - 1.0f : 4.0f;
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.drawRoundedRectangle (ring.reduced (1.0f), corner, 2.0f);
}

ReturnMarkFollower::ReturnMarkFollower (juce::Component& dialogToRepaint) : dialog (dialogToRepaint)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ReturnMarkFollower::~ReturnMarkFollower()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void ReturnMarkFollower::globalFocusChanged (juce::Component*)
{
    // The whole dialog is repainted because the ring lies outside its button and must also vanish
    // from the old place. The dialog is held by reference and has to outlive the follower.
    dialog.repaint();
}
}
