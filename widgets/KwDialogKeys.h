#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The keys that answer a dialog and the mark of the button Return presses, shared by the alerts,
    the Preferences and the file dialog.

    Return presses the button the mark is drawn around: a button of the dialog that holds the
    keyboard takes Return (the framework's button does) and has the mark; with the keyboard
    anywhere else the default button has it. Message thread.
*/
namespace KwDialogKeys
{
    /** The button Return presses in dialog now, the one drawn with the default mark: the dialog's
        button that holds the keyboard (a button takes Return itself), else defaultButton. Controls
        that are not buttons (the kit's check box) leave Return to defaultButton.
        @param defaultButton  may be null: then only a button that holds the keyboard takes Return
        @returns the button, or null
    */
    juce::Button* returnButton (const juce::Component& dialog, juce::Button* defaultButton);

    /** The button a key presses in dialog: Return the returnButton; Space the button that holds
        the keyboard; Escape cancelButton.
        @returns the button, or null when the key answers nothing
    */
    juce::Button* buttonForKey (const juce::KeyPress& key, const juce::Component& dialog,
                                juce::Button* defaultButton, juce::Button* cancelButton);

    /** A dialog's keyPressed. Tab and Shift+Tab move the keyboard to the dialog's next (previous)
        control that takes it, round from the last to the first, and from outside the dialog to its
        first (last) one, in the controls' explicit focus order, then top to bottom and left to
        right; the key is taken even when nothing can move, so it never reaches what the dialog
        holds modal. Return, Space and Escape click the button buttonForKey gives.
        @returns true when the key was used
    */
    bool handleKey (const juce::KeyPress& key, juce::Component& dialog,
                    juce::Button* defaultButton, juce::Button* cancelButton);

    /** Draws the default mark around returnButton (dialog, defaultButton): a 2-pixel white ring,
        3 pixels outside the button, rounded as the kit's pill buttons are (a button no wider than
        high gets small rounded corners). Call from the dialog's paintOverChildren, with a
        ReturnMarkFollower keeping the dialog repainted.
    */
    void drawReturnMark (juce::Graphics& g, const juce::Component& dialog, juce::Button* defaultButton);

    /** Repaints a dialog whenever the keyboard moves, so that the default mark follows the button
        Return presses. A dialog holds one as a member. Message thread.
    */
    class ReturnMarkFollower : private juce::FocusChangeListener
    {
    public:
        /** @param dialog  repainted on every move of the keyboard; must outlive the follower */
        explicit ReturnMarkFollower (juce::Component& dialog);
        ~ReturnMarkFollower() override;

    private:
        void globalFocusChanged (juce::Component*) override;

        juce::Component& dialog;

        JUCE_DECLARE_NON_COPYABLE (ReturnMarkFollower)
    };
}
