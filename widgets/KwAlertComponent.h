#pragma once

#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"

/** Draws an alert's message: plain 17-point text in (250, 250, 250), laid out to fit the
    component, justified top-left, at most 8 lines, never squeezed horizontally.
*/
class KwAlertPaintComponent : public KwComponent
{
public:
    KwAlertPaintComponent();
    ~KwAlertPaintComponent() override;

    void paint (juce::Graphics& g) override;

    /** The message; the alert writes it directly. */
    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwAlertPaintComponent)
};

/** The system's message box: a 600 x 200 box with the application icon, a title, a message and an
    "OK" button. It slides down from behind the workspace's top edge to y = -25 (300 ms, back-out
    easing), holds the workspace modal until the button is pressed (presses during the slide-in
    are ignored), slides back up (300 ms), leaves the modal state and tells its receiver 300 ms
    after the press, and deletes itself 600 ms after the press.

    The button is the default one, drawn with the default mark (KwDialogKeys). It is given the
    keyboard when the alert shows, when it comes to rest, and whenever the window hands the
    keyboard to something the modal alert blocks (as it does when it gets the keyboard back from
    another window): Return and Escape press it (the keys reach the modal alert wherever the
    keyboard is), and so does Space while it holds the keyboard. The keyboard leaves the alert
    when it ends its modal state, for the workspace to take back.

    Fire and forget: create it with show() (or new) and never touch it again. The receiver gets
    exactly one controlChanged with the alert as sender, while the alert is still alive, and tells
    alerts apart by the alert's component name (the identifier). The receiver must outlive the
    alert's 600 ms after the press; it may be null.

    Without a registered workspace controller the alert has no parent and no modal state; it
    still runs its timers and deletes itself after the button. Message thread only.
*/
class KwAlertComponent : public KwComponent,
                         public KwControlChangedCallback,
                         private juce::Button::Listener,
                         private juce::MultiTimer,
                         private juce::FocusChangeListener
{
public:
    /** Builds, shows and slides in the alert.
        @param identifier  becomes the component name
        @param title       the title line
        @param message     the message text
        @param receiver    told once when the alert is done; not owned; may be null
    */
    KwAlertComponent (const juce::String& identifier, const juce::String& title, const juce::String& message,
                      KwControlChangedCallback* receiver);
    ~KwAlertComponent() override;

    /** Creates an alert that owns itself. */
    static void show (const juce::String& identifier, const juce::String& title, const juce::String& message,
                      KwControlChangedCallback* receiver);

    /** The timer identifiers: resting-place expression, done (modal end and receiver), deletion. */
    enum TimerIds { restTimer = 1, doneTimer = 2, deleteTimer = 3 };

    /** The done button ("kwAlertDoneButton"), for the owner of a test; null once the alert is
        emptied.
    */
    juce::Button* getDoneButton() const noexcept { return doneButton; }

    /** The alert's animator (tests drive it with their own clock). */
    EaseComponentAnimator& getAnimator() noexcept { return animator; }

    /** True once the button has started the slide-out. */
    bool isDismissing() const noexcept { return dismissing; }

    void timerCallback (int timerId) override;

    /** Return, Escape, and Space on the button: the button is pressed (see the class comment);
        Tab keeps the keyboard in the alert. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** Draws the default button's mark. */
    void paintOverChildren (juce::Graphics& g) override;

private:
    void buttonClicked (juce::Button* button) override;
    /** Keyboard that lands on something the modal alert blocks comes to the button. */
    void globalFocusChanged (juce::Component* focusedComponent) override;

    EaseComponentAnimator animator;
    KwControlChangedCallback* receiver = nullptr;
    juce::Button* doneButton = nullptr;   // child
    bool dismissing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwAlertComponent)
};
