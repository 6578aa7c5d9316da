#pragma once

#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwAlertFrame.h"
#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwDialogKeys.h"

/** The three-button question asked when the program is closed while it runs for an image
    editor's plug-in: a 600 x 200 box with the application icon, a title, a message and the
    buttons "Apply" ("pluginQuitAlertApplyButton"), "Quit" ("pluginQuitAlertQuitButton") and
    "Cancel" ("pluginQuitAlertCancelButton").

    Like KwAlertComponent it is added to the workspace, slides down from behind its top edge to
    y = -25 (300 ms, back-out easing) and holds the workspace modal; presses during the slide-in
    are ignored. A press slides it back up (300 ms) and ends the modal state at once, then:
    - Apply: the receiver is told at once, with the Apply button as sender;
    - Quit: the receiver is told 300 ms later, with the Quit button as sender;
    - Cancel: the receiver is told 300 ms later with the alert itself as sender, and the alert
      deletes itself 600 ms after the press.
    After Apply and Quit the alert stays (out of sight, not modal): the receiver ends the program,
    and whoever created the alert may delete it (its owner keeps a SafePointer).

    No button is the default: Return presses a button that holds the keyboard, which is drawn with
    the default mark (KwDialogKeys); Space presses it too, Escape presses "Cancel", and Tab moves
    the keyboard among the three.

    The receiver tells the reports apart by the sender's component name. It must outlive the
    alert's timers; it may be null. Message thread only.
*/
class KwPluginAlertComponent : public KwComponent,
                               public KwControlChangedCallback,
                               private juce::Button::Listener,
                               private juce::MultiTimer
{
public:
    /** Builds, shows and slides in the alert.
        @param identifier  becomes the component name ("pluginQuitAlert")
        @param title       the title line
        @param message     the message text
        @param receiver    told of the answer; not owned; may be null
    */
    KwPluginAlertComponent (const juce::String& identifier, const juce::String& title, const juce::String& message,
                            KwControlChangedCallback* receiver);
    ~KwPluginAlertComponent() override;

    /** The timer identifiers: resting-place expression, Cancel's report, Cancel's deletion and
        Quit's report. */
    enum TimerIds { restTimer = 1, doneTimer = 2, deleteTimer = 3, quitTimer = 20 };

    /** The three buttons (children); null once the alert is emptied. */
    juce::Button* getApplyButton() const noexcept  { return applyButton; }
    juce::Button* getQuitButton() const noexcept   { return quitButton; }
    juce::Button* getCancelButton() const noexcept { return cancelButton; }

    /** The alert's animator (tests drive it with their own clock). */
    EaseComponentAnimator& getAnimator() noexcept { return animator; }

    /** True once a press has started the slide-out. */
    bool isDismissing() const noexcept { return dismissing; }

    void timerCallback (int timerId) override;

    /** The keys of the class comment. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** Draws the default mark around a button that holds the keyboard. */
    void paintOverChildren (juce::Graphics& g) override;

private:
    void buttonClicked (juce::Button* button) override;

    EaseComponentAnimator animator;
    juce::Button* applyButton = nullptr;    // children
    juce::Button* quitButton = nullptr;
    juce::Button* cancelButton = nullptr;
    KwControlChangedCallback* receiver = nullptr;
    bool dismissing = false;
    juce::uint32 pressedAt = 0;   ///< the millisecond counter at the press
    KwDialogKeys::ReturnMarkFollower returnMark { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwPluginAlertComponent)
};
