#pragma once

#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwComponent.h"
#include "widgets/KwWorkspaceController.h"

/** What the alerts share (KwAlertComponent, KwPluginAlertComponent): a 600 x 200 box added to the
    workspace just above its visible area, the dialog panel under everything and the application
    icon, the slide down to the resting place at y = -25 and the slide back up, the keys that
    answer an alert and the mark of its default button.

    Return presses the button the mark is drawn around: a button of the alert that holds the
    keyboard takes Return (the framework's button does) and has the mark; with the keyboard
    anywhere else the default button has it. Message thread.
*/
namespace KwAlertFrame
{
    /** Sizes alert 600 x 200 and adds it to the registered workspace controller's component,
        centred above the visible area (y = -201); without a controller it is only placed at
        (0, -201).
        @returns the controller, or null
    */
    KwWorkspaceController* place (KwComponent& alert);

    /** Adds the dialog panel over the whole alert and the application icon, stretched into the
        bounds expression iconBounds. */
    void addPanelAndIcon (KwComponent& alert, const juce::String& iconBounds);

    /** Slides alert down by its height less 24 pixels (to y = -25) over 300 ms, back-out easing. */
    void slideIn (EaseComponentAnimator& animator, juce::Component& alert);

    /** Slides alert up by its height and 47 pixels, out of sight, over 300 ms, back-in easing. */
    void slideOut (EaseComponentAnimator& animator, juce::Component& alert);

    /** Gives alert its resting place as an expression: centred at y = -25, so it stays centred
        when the workspace is resized. */
    void rest (juce::Component& alert);

    /** The button Return presses in alert now, the one drawn with the default mark: the alert's
        button that holds the keyboard (a button takes Return itself), else defaultButton. Controls
        that are not buttons (the kit's check box) leave Return to defaultButton.
        @param defaultButton  may be null: then only a button that holds the keyboard takes Return
        @returns the button, or null
    */
    juce::Button* returnButton (const juce::Component& alert, juce::Button* defaultButton);

    /** The button a key presses in alert: Return the returnButton; Space the button that holds
        the keyboard; Escape cancelButton.
        @returns the button, or null when the key answers nothing
    */
    juce::Button* buttonForKey (const juce::KeyPress& key, const juce::Component& alert,
                                juce::Button* defaultButton, juce::Button* cancelButton);

    /** An alert's keyPressed. Tab and Shift+Tab move the keyboard to the alert's next (previous)
        control that takes it, round from the last to the first, and from outside the alert to its
        first (last) one, in the controls' explicit focus order, then top to bottom and left to
        right; the key is taken even when nothing can move, so it never reaches what the alert
        holds modal. Return, Space and Escape click the button buttonForKey gives.
        @returns true when the key was used
    */
    bool handleKey (const juce::KeyPress& key, juce::Component& alert,
                    juce::Button* defaultButton, juce::Button* cancelButton);

    /** Draws the default mark around returnButton (alert, defaultButton): a 2-pixel white ring,
        3 pixels outside the button, rounded as the kit's pill buttons are (a button no wider than
        high gets small rounded corners). Call from the alert's paintOverChildren, with a
        ReturnMarkFollower keeping the alert repainted.
    */
    void drawReturnMark (juce::Graphics& g, const juce::Component& alert, juce::Button* defaultButton);

    /** Repaints an alert whenever the keyboard moves, so that the default mark follows the button
        Return presses. An alert holds one as a member. Message thread.
    */
    class ReturnMarkFollower : private juce::FocusChangeListener
    {
    public:
        /** @param alert  repainted on every move of the keyboard; must outlive the follower */
        explicit ReturnMarkFollower (juce::Component& alert);
        ~ReturnMarkFollower() override;

    private:
        void globalFocusChanged (juce::Component*) override;

        juce::Component& alert;

        JUCE_DECLARE_NON_COPYABLE (ReturnMarkFollower)
    };
}
