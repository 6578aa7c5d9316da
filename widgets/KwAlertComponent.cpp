/*
 * Runs a message box from construction to its own deletion, with three one-shot timers as its
 * clock. The constructor places the box, fills it, starts the slide and makes it modal; restTimer
 * then fixes its resting place. A press sets dismissing and starts the other two timers together:
 * doneTimer ends the modal state and tells the receiver, and deleteTimer destroys the object.
 * dismissing is never reset, so an alert is answered once.
 */
#include "widgets/KwAlertComponent.h"

#include "widgets/KwAlertFrame.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwCaptionedImageButton.h"
#include "widgets/KwDialogArtwork.h"
#include "widgets/KwDialogKeys.h"

KwAlertPaintComponent::KwAlertPaintComponent() : KwComponent (juce::String()) {}

KwAlertPaintComponent::~KwAlertPaintComponent()
{
    deleteOwnedChildren();
}

void KwAlertPaintComponent::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    g.setColour (juce::Colour (250, 250, 250));
    g.setFont (juce::Font (17.0f, juce::Font::plain));
    g.drawFittedText (text, 0, 0, getWidth(), getHeight(), juce::Justification::topLeft, 8, 1.0f);
}

//==============================================================================
KwAlertComponent::KwAlertComponent (const juce::String& identifier, const juce::String& title,
                                    const juce::String& message, KwControlChangedCallback* alertReceiver)
    : KwComponent (identifier), receiver (alertReceiver)
{
    // Placing comes first: the slide starts from these bounds, and the children's expressions
    // resolve against the alert's 600 x 200 size.
    auto* controller = KwAlertFrame::place (*this);
    KwAlertFrame::addPanelAndIcon (*this, "20, 55, left + 120, top + 120");

    auto titleLabel = std::make_unique<juce::Label> ("KwAlertLabel", title);
    titleLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    titleLabel->setJustificationType (juce::Justification::centred);
    titleLabel->setSize (190, 23);
    // In a width of 600 this gives left 300 - 95 = 205 and right 395.
    setBoundsExpression (*addOwnedChild (std::move (titleLabel)), "(parent.width / 2) - (190 / 2), 35, left + 190, top + 23");

    auto painter = std::make_unique<KwAlertPaintComponent>();
    painter->text = message;
    // Runs from x = 150, right of the icon, to 150 + 600 - 150 - 15 = 585.
    setBoundsExpression (*addOwnedChild (std::move (painter)), "150, 55, left + parent.width - 150 - 15, top + 90");

    auto button = std::make_unique<KwCaptionedImageButton> ("kwAlertDoneButton", "doneLabel", "OK");
    button->setHalfSizeImages (KwDialogArtwork::blueButton(), KwDialogArtwork::blueButtonPressed());
    button->addListener (this);
    doneButton = addOwnedChild (std::move (button));
    setBoundsExpression (*doneButton, "(parent.width / 2) - (97 / 2), parent.height - 31 - 20, left + 97, top + 31");

    KwAlertFrame::slideIn (animator, *this);
    // As long as the slide-in, so the resting expression arrives when the movement is due to end.
    startTimer (restTimer, 300);

    if (controller != nullptr)
        controller->beginModal (this, true);

    // The keyboard goes to the button, so Space presses it; Return and Escape answer the alert
    // wherever the keyboard is, for the alert is the modal component keys go to.
    if (doneButton->isShowing())
        doneButton->grabKeyboardFocus();

    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KwAlertComponent::~KwAlertComponent()
{
    // The desktop keeps a plain pointer to its listeners, so the alert must leave the list before
    // it is destroyed.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer (restTimer);
    stopTimer (doneTimer);
    stopTimer (deleteTimer);
    deleteOwnedChildren();
}

void KwAlertComponent::show (const juce::String& identifier, const juce::String& title,
                             const juce::String& message, KwControlChangedCallback* alertReceiver)
{
    new KwAlertComponent (identifier, title, message, alertReceiver);   // deletes itself
}

bool KwAlertComponent::keyPressed (const juce::KeyPress& key)
{
    return KwDialogKeys::handleKey (key, *this, doneButton, doneButton);
}

void KwAlertComponent::paintOverChildren (juce::Graphics& g)
{
    KwDialogKeys::drawReturnMark (g, *this, doneButton);
}

void KwAlertComponent::globalFocusChanged (juce::Component* focused)
{
    // A null focus means that no component here has the keyboard, and it is left so. Once
    // dismissing, the alert no longer claims the keyboard, or it would take it back from the
    // workspace. The modal check leaves alone a newer modal component on top of this one.
    if (focused != nullptr && ! dismissing && doneButton != nullptr && doneButton->isShowing() && ! isParentOf (focused)
        && juce::Component::getCurrentlyModalComponent() == this && focused->isCurrentlyBlockedByAnotherModalComponent())
        doneButton->grabKeyboardFocus();
}

void KwAlertComponent::buttonClicked (juce::Button*)
{
    // The slide-out is measured from the current bounds, so starting it during the slide-in would
    // begin from a halfway position. The dismissing test stops a second press from restarting the
    // timers.
    if (dismissing || animator.isAnimating (this))
        return;

    dismissing = true;
    KwAlertFrame::slideOut (animator, *this);
    startTimer (doneTimer, 300);
    // Counted from the press, like doneTimer, so the alert outlives the receiver's call by about
    // 300 ms.
    startTimer (deleteTimer, 600);
}

void KwAlertComponent::timerCallback (int timerId)
{
    // These timers repeat until stopped; stopping first makes each fire once, and comes before the
    // case that deletes the alert.
    stopTimer (timerId);
    switch (timerId)
    {
        case restTimer:
            // Without a parent the expression has nothing to resolve against, and after a press it
            // would pull the alert back from its slide-out.
            if (getParentComponent() != nullptr && ! dismissing)
            {
                KwAlertFrame::rest (*this);

                // The window may have been without the keyboard when the alert came (a chooser
                // was closing): the button takes it now, unless something of the alert has it.
                if (doneButton != nullptr && doneButton->isShowing() && ! hasKeyboardFocus (true))
                    doneButton->grabKeyboardFocus();
            }
            break;

        case doneTimer:
            // The keyboard leaves the alert before the workspace takes it back.
            if (hasKeyboardFocus (true))
                giveAwayKeyboardFocus();

            // The modal state ends before the receiver is told, so the receiver runs with this
            // alert no longer holding the workspace.
            if (auto* controller = KwWorkspaceController::getInstance())
                controller->endModal (this);
            if (receiver != nullptr)
                receiver->controlChanged (this);
            break;

        case deleteTimer:
            // Cleared before the children go, so that a focus change during their deletion finds
            // null instead of a deleted button.
            doneButton = nullptr;
            deleteOwnedChildren();
            delete this;    // the framework's timer queue allows a timer to be deleted in its callback
            break;

        default:
            break;
    }
}
