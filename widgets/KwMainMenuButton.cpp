/*
 * Builds a toolbar button from a background and a separate icon component, and forwards presses to
 * the workspace controller. Each mouse handler runs the base class first, checks that the button
 * still exists, and only then reports. The report comes last in each handler, so no member is
 * touched after the controller has run.
 */
#include "widgets/KwMainMenuButton.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwWorkspaceController.h"

KwMainMenuButton::KwMainMenuButton (const juce::String& name, const juce::Image& icon, const juce::String& tooltip)
    : KwImageButton (juce::String())
{
    const auto background = getInterfaceImage ("butn_tool");
    const auto backgroundDown = getInterfaceImage ("butn_tool-down");

    // The size has to be set before the icon is centred, as getLocalBounds is read for that below.
    // The background has opacity 0 when idle and 1 under the mouse.
    setSize (background.getWidth() / 2, background.getHeight() / 2);
    setName (name);
    setImages (false, true, true,
               background, 0.0f, juce::Colours::transparentBlack,
               background, 1.0f, juce::Colours::transparentBlack,
               backgroundDown, 1.0f, juce::Colours::transparentBlack);
    setTooltip (tooltip);

    iconView = std::make_unique<KwImageComponent> ("icon");
    iconView->setImage (icon);
    iconView->setSize (icon.getWidth() / 2, icon.getHeight() / 2);
    iconView->setCentrePosition (getLocalBounds().getCentre());
    // Lets clicks on the icon fall through to the button beneath it.
    iconView->setInterceptsMouseClicks (false, false);
    iconView->setImagePlacement (juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (*iconView);
}

KwMainMenuButton::~KwMainMenuButton() = default;

void KwMainMenuButton::reportToController()
{
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->controlChanged (this);
}

// Empty, so moves do not reach the base class's handler.
void KwMainMenuButton::mouseMove (const juce::MouseEvent&)
{
}

void KwMainMenuButton::mouseDown (const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<KwMainMenuButton> self (this);
    KwImageButton::mouseDown (e);
    if (self == nullptr)
        return;

    if (reportsPressAndRelease && isEnabled())
    {
        // Set before the report, so the controller already sees isPressed() as true.
        pressed = true;
        reportToController();
    }
}

void KwMainMenuButton::mouseUp (const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<KwMainMenuButton> self (this);
    KwImageButton::mouseUp (e);   // may click, and a click handler may delete the button
    if (self == nullptr)
        return;

    if (reportsPressAndRelease && isEnabled())
        reportToController();
}

void KwMainMenuButton::mouseExit (const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<KwMainMenuButton> self (this);
    KwImageButton::mouseExit (e);
    if (self == nullptr)
        return;

    // A press, a release and then leaving give three reports. Clearing the mark keeps later exits
    // silent until the next press.
    if (reportsPressAndRelease && pressed && isEnabled())
    {
        pressed = false;
        reportToController();
    }
}
