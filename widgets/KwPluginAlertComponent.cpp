/*
 * Asks a three-way question and reports one answer. The constructor places the alert, adds its
 * labels and buttons, starts the slide-in and takes the modal state. buttonClicked accepts a
 * single press, sets dismissing and pressedAt, slides the alert out and either reports at once or
 * starts timers. timerCallback makes the repeating timers one-shot and measures those that follow
 * a press from pressedAt, so Cancel's report comes before its deletion.
 */
#include "widgets/KwPluginAlertComponent.h"

#include "widgets/KwAlertFrame.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwCaptionedImageButton.h"
#include "widgets/KwDialogArtwork.h"

namespace
{
std::unique_ptr<juce::Label> alertLabel (const juce::String& text)
{
    auto label = std::make_unique<juce::Label> ("KwAlertLabel", text);
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setJustificationType (juce::Justification::left);
    return label;
}

/** How long after the press the timer's work is due, or 0 for a timer not counted from it. */
int delayAfterPress (int timerId)
{
    // Cancel's deletion is due 300 ms after its report, so the receiver still gets a live alert as
    // sender.
    switch (timerId)
    {
        case KwPluginAlertComponent::doneTimer:
        case KwPluginAlertComponent::quitTimer:   return 300;
        case KwPluginAlertComponent::deleteTimer: return 600;
        default:                                  return 0;
    }
}
}

KwPluginAlertComponent::KwPluginAlertComponent (const juce::String& identifier, const juce::String& title,
                                                const juce::String& message, KwControlChangedCallback* alertReceiver)
    : KwComponent (identifier), receiver (alertReceiver)
{
    auto* controller = KwAlertFrame::place (*this);
    KwAlertFrame::addPanelAndIcon (*this, "40, 40, 170, 170");

    setBoundsExpression (*addOwnedChild (alertLabel (title)), "220, 35, left + 190, top + 23");
    auto* messageLabel = addOwnedChild (alertLabel (message));
    setBoundsExpression (*messageLabel, "220, 55, 600, top + 70");

    // The expressions carry their numbers as written when the alert is built: W and H are half the
    // blue button picture, G the grey button picture's whole width.
    const auto blue = KwDialogArtwork::blueButton(), grey = KwDialogArtwork::greyButton();
    // y is 55 + 70 + 10 = 135. With both pictures 160 x 60, say, w is 80, h 30 and g 160: in the
    // 600-wide alert Apply spans 490 to 570, Quit 400 to 480 and Cancel 160 to 240.
    const juce::String w (blue.getWidth() / 2), h (blue.getHeight() / 2), g (grey.getWidth());
    const juce::String y (messageLabel->getBottom() + 10);

    auto addButton = [this] (const char* name, const char* labelName, const char* caption, const juce::Image& normal,
                             const juce::String& expression)
    {
        auto button = std::make_unique<KwCaptionedImageButton> (name, labelName, caption);
        button->setHalfSizeImages (normal, KwDialogArtwork::blueButtonPressed());
        button->addListener (this);
        auto* added = addOwnedChild (std::move (button));
        setBoundsExpression (*added, expression);
        return added;
    };

    applyButton = addButton ("pluginQuitAlertApplyButton", "doneLabel", "Apply", blue,
                             "parent.width - " + w + " - 30, " + y + ", left + " + w + ", top + " + h);
    quitButton = addButton ("pluginQuitAlertQuitButton", "quitLabel", "Quit", grey,
                            "parent.width - " + g + " - 40, " + y + ", left + " + w + ", top + " + h);
    cancelButton = addButton ("pluginQuitAlertCancelButton", "cancelLabel", "Cancel", grey,
                              "0 + " + g + ", " + y + ", left + " + w + ", top + " + h);

    KwAlertFrame::slideIn (animator, *this);
    startTimer (restTimer, 300);

    if (controller != nullptr)
        controller->beginModal (this, true);
}

KwPluginAlertComponent::~KwPluginAlertComponent()
{
    for (int id : { restTimer, doneTimer, deleteTimer, quitTimer })
        stopTimer (id);

    // Cleared before the children are deleted, so that code asking for a button meanwhile gets
    // null.
    applyButton = quitButton = cancelButton = nullptr;
    deleteOwnedChildren();
}

bool KwPluginAlertComponent::keyPressed (const juce::KeyPress& key)
{
    // The null says that there is no default button. paintOverChildren passes the same, so the
    // mark shows what Return will press; change both together.
    return KwDialogKeys::handleKey (key, *this, nullptr, cancelButton);
}

void KwPluginAlertComponent::paintOverChildren (juce::Graphics& g)
{
    KwDialogKeys::drawReturnMark (g, *this, nullptr);
}

void KwPluginAlertComponent::buttonClicked (juce::Button* button)
{
    if (dismissing || animator.isAnimating (this))
        return;

    dismissing = true;
    pressedAt = juce::Time::getMillisecondCounter();
    KwAlertFrame::slideOut (animator, *this);

    // The modal state ends before Apply's report, whose receiver may not return.
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->endModal (this);

    if (button == applyButton)
    {
        if (receiver != nullptr)
            receiver->controlChanged (applyButton);   // the receiver may end the program here
    }
    else if (button == quitButton)
    {
        startTimer (quitTimer, delayAfterPress (quitTimer));
    }
    else
    {
        startTimer (doneTimer, delayAfterPress (doneTimer));
        startTimer (deleteTimer, delayAfterPress (deleteTimer));
    }
}

void KwPluginAlertComponent::timerCallback (int timerId)
{
    // A framework timer repeats until it is stopped. Stopping it first makes it one-shot, leaves
    // the restart below in force and comes before the alert can be deleted.
    stopTimer (timerId);

    // The framework's timer may fire early (its thread charges a newly started timer the time
    // since it last looked at the clock): what is due after the press waits for what is left.
    if (const int due = delayAfterPress (timerId); due > 0)
    {
        // If Quit's timer fires 290 ms after the press, waited is 290 and it restarts for the last
        // 10. The unsigned difference stays right when the counter wraps: from 4294967290 to 4 is
        // 10.
        const auto waited = juce::Time::getMillisecondCounter() - pressedAt;

        if (waited < (juce::uint32) due)
        {
            startTimer (timerId, due - (int) waited);
            return;
        }
    }

    switch (timerId)
    {
        // Not counted from a press, so it passes the wait above. It is skipped after an early
        // press, since the resting place does not suit an alert on its way out.
        case restTimer:
            if (getParentComponent() != nullptr && ! dismissing)
                KwAlertFrame::rest (*this);
            break;

        case doneTimer:
            if (receiver != nullptr)
                receiver->controlChanged (this);
            break;

        case quitTimer:
            if (receiver != nullptr)
                receiver->controlChanged (quitButton);
            break;

        // Nothing after the delete touches a member; keep it so.
        case deleteTimer:
            delete this;    // the framework's timer queue allows a timer to be deleted in its callback
            break;

        default:
            break;
    }
}
