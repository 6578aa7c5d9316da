/*
 * Slides an owned panel in and out of the workspace and tells the owner about picks. The toggle's
 * name holds the state: buttonClicked reads it to choose between openPanel and closePanel, and
 * each of those renames it. Both start an animation of 300 ms along with timers that finish the
 * job afterwards, fixing the open panel in place or detaching the closed one. Picks end in onPick
 * by way of the async update.
 */
#include "dormant/panels/KwGenericSlideLayoutComponent.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    enum { settledOpen = 100, detach = 101, notifyOwner = 102, endModalState = 103 };
}

KwGenericSlideLayoutComponent::KwGenericSlideLayoutComponent (std::unique_ptr<juce::Component> p, juce::Button* toggle,
                                                              juce::PropertiesFile* settingsFile)
    : panel (std::move (p)), toggleButton (toggle), settings (settingsFile)
{
    if (toggleButton != nullptr)
    {
        // The toggle has to start under the closed name, or its first click would not open the
        // panel.
        toggleButton->setName ("ImageButtonClosed");
        toggleButton->addListener (this);
    }
}

KwGenericSlideLayoutComponent::~KwGenericSlideLayoutComponent()
{
    // Timers and the pending update go first, so no callback can run on a half-destroyed object.
    for (int id : { settledOpen, detach, notifyOwner, endModalState })
        stopTimer (id);
    cancelPendingUpdate();

    if (toggleButton != nullptr)
        toggleButton->removeListener (this);

    if (panel != nullptr)
    {
        // The panel may still be modal and attached to the workspace, and both ties have to be cut
        // before it is destroyed.
        if (auto* controller = KwWorkspaceController::getInstance(); controller != nullptr && panel->isCurrentlyModal (false))
            controller->endModal (panel.get());
        if (auto* parent = panel->getParentComponent())
            parent->removeChildComponent (panel.get());
    }
    deleteOwnedChildren();
}

juce::Component* KwGenericSlideLayoutComponent::mainComponent() const
{
    auto* controller = KwWorkspaceController::getInstance();
    return controller != nullptr ? &controller->getWorkspaceComponent() : getParentComponent();
}

bool KwGenericSlideLayoutComponent::autoClose() const
{
    // Auto-close is on without a settings file and also when the key has not been stored yet.
    return settings == nullptr || settings->getBoolValue ("shouldCloseImageList", true);
}

void KwGenericSlideLayoutComponent::openPanel()
{
    auto* main = mainComponent();
    if (main == nullptr || panel == nullptr || animator.isAnimating (panel.get()))
        return;

    main->addAndMakeVisible (panel.get());
    // The expression only supplies the starting place and is dropped at once, so it cannot compete
    // with the animation. In a workspace 1000 wide the panel starts at x = 1001 and travels 257 to
    // 744, the parent.width - 256 that settledOpen fixes.
    setBoundsExpression (*panel, "parent.width + 1, 34, left + 256 + 50, top + presetControlComponent.top - top + 1");
    panel->setPositioner (nullptr);
    animator.animateComponent (panel.get(), panel->getBounds().translated (-slideDistance, 0), 1.0f, 300, false, 0.5, 0.5, 10);
    if (scroller != nullptr)
        scroller->setViewPosition (savedViewPosition);
    startTimer (settledOpen, 300);
    // A detach left over from closing would otherwise remove the panel that has just been opened.
    stopTimer (detach);
    if (toggleButton != nullptr)
        toggleButton->setName ("ImageButtonOpened");
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->beginModal (panel.get(), false);
    if (autoCloseCheckbox != nullptr)
        autoCloseCheckbox->setChecked (autoClose());
    open = true;
}

void KwGenericSlideLayoutComponent::closePanel()
{
    if (panel == nullptr || panel->getParentComponent() == nullptr || animator.isAnimating (panel.get()))
        return;

    panel->setPositioner (nullptr);
    // One pixel less than on opening: from x = 744 in a workspace 1000 wide the panel stops at
    // 1000, just past the right edge.
    animator.animateComponent (panel.get(), panel->getBounds().translated (slideDistance - 1, 0), 1.0f, 300, false, 0.5, 0.5, 9);
    startTimer (detach, 300);
    startTimer (endModalState, 300);
    stopTimer (settledOpen);
    if (toggleButton != nullptr)
        toggleButton->setName ("ImageButtonClosed");
    open = false;
}

// Any name other than the toggle's two and the cancel button's counts as a pick.
void KwGenericSlideLayoutComponent::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    const auto name = button->getName();
    if (name == "ImageButtonClosed")
    {
        openPanel();
        return;
    }
    if (name == "ImageButtonOpened" || name == "ImageListCancel")
    {
        closePanel();
        return;
    }

    // A pick inside the panel.
    if (scroller != nullptr)
        savedViewPosition = scroller->getViewPosition();

    if (toggleButton == nullptr)
        return;

    if (autoClose())
    {
        closePanel();
        // The 350 ms outlast the 300 ms slide, so the owner's work does not start during the
        // animation.
        startTimer (notifyOwner, 350);
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void KwGenericSlideLayoutComponent::controlChanged (juce::Component* sender)
{
    // A non-null sender equal to autoCloseCheckbox also proves that the check box exists before it
    // is used below.
    if (sender == nullptr || sender != autoCloseCheckbox || settings == nullptr)
        return;

    settings->setValue ("shouldCloseImageList", autoCloseCheckbox->isChecked());
    settings->saveIfNeeded();
}

void KwGenericSlideLayoutComponent::timerCallback (int timerID)
{
    // A MultiTimer repeats until stopped; this makes each timer fire once.
    stopTimer (timerID);

    switch (timerID)
    {
        case settledOpen:
            // Brings back an expression, so that the open panel follows later changes of the
            // workspace's size.
            if (panel != nullptr && panel->getParentComponent() != nullptr)
                setBoundsExpression (*panel, "parent.width - 256, 34, left + 256 + 50, top + presetControlComponent.top - top + 1");
            break;
        case detach:
            if (panel != nullptr && panel->getParentComponent() != nullptr)
            {
                setBoundsExpression (*panel, "parent.width + 1, 0, left + parent.width + 50, top+parent.height");
                panel->getParentComponent()->removeChildComponent (panel.get());
            }
            break;
        case notifyOwner:
            triggerAsyncUpdate();
            break;
        case endModalState:
            if (auto* controller = KwWorkspaceController::getInstance(); controller != nullptr && panel != nullptr)
                controller->endModal (panel.get());
            break;
        default:
            break;
    }
}

void KwGenericSlideLayoutComponent::handleAsyncUpdate()
{
    if (onPick)
        onPick();
}
