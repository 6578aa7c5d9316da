/*
 * Forwards presses, releases and exits while held to the workspace controller, on top of the
 * normal image button handling. The base class handles each event first; held is then updated
 * before the controller is told, because the controller learns the button's state from that flag.
 */
#include "dormant/panels/widgets/KwOriginalButton.h"

#include "widgets/KwWorkspaceController.h"

KwOriginalButton::KwOriginalButton (const juce::String& name)
    : juce::ImageButton (name)
{
}

KwOriginalButton::~KwOriginalButton() = default;

void KwOriginalButton::tellController()
{
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->controlChanged (this);
}

void KwOriginalButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::ImageButton::mouseEnter (e);
}

void KwOriginalButton::mouseDown (const juce::MouseEvent& e)
{
    juce::ImageButton::mouseDown (e);
    if (isEnabled())
    {
        held = true;
        tellController();
    }
}

void KwOriginalButton::mouseUp (const juce::MouseEvent& e)
{
    // The click this release triggers may delete the button.
    juce::Component::SafePointer<KwOriginalButton> alive (this);
    // The base call may run click handlers, so members are touched afterwards only if the button
    // still exists.
    juce::ImageButton::mouseUp (e);
    if (alive != nullptr && isEnabled())
    {
        held = false;
        tellController();
    }
}

void KwOriginalButton::mouseExit (const juce::MouseEvent& e)
{
    juce::ImageButton::mouseExit (e);
    // held stays true on leaving; mouseUp is what clears it.
    if (held && isEnabled())
        tellController();
}

void KwOriginalButton::mouseDrag (const juce::MouseEvent& e)
{
    juce::ImageButton::mouseDrag (e);
}
