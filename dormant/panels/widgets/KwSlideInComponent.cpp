/*
 * Slides a modal panel in from the right edge of its host, and later out again, after which it
 * deletes itself. show builds the children and starts a chain of one-shot timers: slide in, then
 * anchor. The close button and a click outside both end in closeOnce, which tells the listener,
 * animates the panel away and starts the delete timer. Because of that final delete, the object
 * must be created with new. The second class lets modal events through to the canvas and its
 * children.
 */
#include "dormant/panels/widgets/KwSlideInComponent.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwThreeImageButton.h"
#include "widgets/KwWorkspaceController.h"

KwSlideInComponent::KwSlideInComponent (const juce::String& name)
    : KwComponent (name)
{
}

KwSlideInComponent::~KwSlideInComponent()
{
    stopTimer (slideInTimerId);
    stopTimer (anchorTimerId);
    stopTimer (deleteTimerId);
    deleteOwnedChildren();
}

juce::Component* KwSlideInComponent::container()
{
    auto* controller = KwWorkspaceController::getInstance();
    if (controller == nullptr)
        return nullptr;
    auto& main = controller->getWorkspaceComponent();
    // The lookup goes by component ID, not by name; without such a child the workspace component
    // itself is the host.
    if (auto* effectControl = main.findChildWithID ("effectControlComponent"))
        return effectControl;
    return &main;
}

void KwSlideInComponent::show (const juce::String& title, std::unique_ptr<juce::Component> content,
                               const juce::String& closeCaption)
{
    auto* host = container();
    // With no host nothing is built and no timer starts; the content is destroyed along with its
    // unique_ptr.
    if (host == nullptr)
        return;

    host->addAndMakeVisible (this);
    toFront (false);
    // The panel starts just outside the host, its left edge on the host's right edge, so the first
    // animation has a way to travel.
    setBoundsExpression (*this, "parent.width, 0, left + parent.width, top+parent.height");

    panel = addOwnedChild (std::make_unique<KwPanelComponent> (true));
    setBoundsExpression (*panel, "0, 0, left + parent.width, top + parent.height");
    panel->setTitle (title);
    panel->buildPanel();

    insideComponent = addOwnedChild (std::make_unique<KwComponent> ("PanelInsideComponent"));
    // The last two terms are right and bottom edges, which leaves 33 pixels free above and below:
    // in a panel 400 high the content spans 33 to 367, and the close button 370 to 393.
    setBoundsExpression (*insideComponent, "0, 33, parent.width, parent.height - 33");
    if (content != nullptr)
        insideComponent->addOwnedChild (std::move (content));

    closeButton = addOwnedChild (std::make_unique<KwThreeImageButton> ("closeButton", closeCaption, false));
    setBoundsExpression (*closeButton, "(parent.width / 2) - (100 / 2), parent.height - 30, left + 100, top + 23");
    closeButton->addListener (this);

    startTimer (slideInTimerId, 100);
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->beginModal (this, false);
}

void KwSlideInComponent::closeOnce (bool cancelled)
{
    if (closing)
        return;
    // Set before the listener is called, so a listener that calls close again returns at once. It
    // also keeps further clicks during the exit from notifying twice.
    closing = true;
    if (listener != nullptr)
    {
        // The listener must not delete the panel in these calls: the animation and the timers
        // below still use it.
        if (cancelled)
            listener->slideInCancelled (this);
        else
            listener->slideInClosed (this);
    }

    // A close during the entry must stop these timers, or they would pull the panel back in during
    // the exit.
    stopTimer (slideInTimerId);
    stopTimer (anchorTimerId);
    animator.animateComponent (this, { getWidth() + 1, 0, getWidth(), getHeight() }, 1.0f, 500, false, 0.5, 0.5, 10);
    // Deletion waits 1000 ms, so the 500 ms exit animation has ended by then.
    startTimer (deleteTimerId, 1000);
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->endModal (this);
}

void KwSlideInComponent::close()
{
    closeOnce (false);
}

void KwSlideInComponent::inputAttemptWhenModal()
{
    closeOnce (true);
}

void KwSlideInComponent::buttonClicked (juce::Button* clicked)
{
    if (clicked != nullptr && clicked->getName() == "closeButton")
        close();
}

void KwSlideInComponent::timerCallback (int timerId)
{
    // These timers repeat until stopped, so stopping first makes each step run once.
    stopTimer (timerId);
    if (timerId == slideInTimerId)
    {
        animator.animateComponent (this, { 0, 0, getWidth(), getHeight() }, 1.0f, 300, false, 0.5, 0.5, 10);
        // 350 ms lets the 300 ms slide finish before the bounds are set again.
        startTimer (anchorTimerId, 350);
    }
    else if (timerId == anchorTimerId)
    {
        // Replaces the starting expression, which would put the panel outside the host. With a
        // host 800 wide the left edge is parent.width - 800, which is 0 at that width.
        if (auto* host = getParentComponent())
            setBoundsExpression (*this, juce::String::formatted ("parent.width - %d, 0, left + parent.width, top+parent.height",
                                                                 host->getWidth()));
    }
    else if (timerId == deleteTimerId)
    {
        delete this;   // the last thing this callback does
    }
}

//==============================================================================
bool KwSlideInComponentDocumentActive::canModalEventBeSentToComponent (const juce::Component* target)
{
    auto* controller = KwWorkspaceController::getInstance();
    auto* canvas = controller != nullptr ? controller->getCanvasComponent() : nullptr;
    // Without a controller, canvas or target the answer is false, so the event stays blocked.
    return canvas != nullptr && target != nullptr && (target == canvas || canvas->isParentOf (target));
}
