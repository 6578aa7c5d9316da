#pragma once

#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwDialogKeys.h"
#include "widgets/KwPanelComponent.h"

class KwNamingDialog;

/** The owner of a naming dialog. Objects are never deleted through this interface. */
class KwNamingDialogCallback
{
public:
    /** A name was confirmed with "Ok". Called on the message thread through a posted message,
        after the dialog has slid out and lost its children, never inside the dialog's own button
        or animator callbacks. The dialog is deleted right after this call returns.
        @param name    the typed name: 1 to 20 characters of letters, digits, '_', '-' and
                       spaces, holding at least one that is not a space
        @param dialog  the dialog that asked (the owner tells dialogs apart by component name)
    */
    virtual void nameEntered (juce::String name, KwNamingDialog* dialog) { (void) name; (void) dialog; }

protected:
    ~KwNamingDialogCallback() = default;
};

/** Asks for a short name: a 400 x 150 dialog with a caption, a text box ("presetNameBox") that
    keeps at most 20 characters of letters, digits, underscore, hyphen and space, and the buttons
    "Ok" ("savePresetDoneButton") and "Cancel" ("cancelPresetDoneButton").

    It slides down from behind the workspace's top edge to y = -25 (450 ms) and holds the workspace
    modal. Return acts as "Ok" (a button that holds the keyboard takes Return itself), and the
    default mark is drawn around the button Return presses, as in the alerts; Escape (without Shift, Ctrl or Alt) as "Cancel"; presses during a
    slide are ignored, so only the first press counts. "Ok" with an empty or space-only name is
    refused: the dialog stays open. A press leaves the modal state at once and starts the slide-out
    (400 ms); only when the slide-out has finished does the dialog act: after "Ok" it empties
    itself and posts the name to its callback, after "Cancel" it deletes itself without calling
    anyone. Every deferred step holds the dialog through a SafePointer, so a dialog deleted by its
    parent meanwhile is simply skipped.

    Fire and forget: create it with new (or show()) and keep no pointer. The callback must stay
    alive until the name is delivered. Without a registered workspace controller the dialog has no
    parent and no modal state but works the same. Message thread only.
*/
class KwNamingDialog : public KwDialogPanelComponent,
                       private juce::Button::Listener,
                       private juce::ChangeListener
{
public:
    /** Builds, shows and slides in the dialog.
        @param name      component name (the callback's way of telling dialogs apart)
        @param callback  receives the confirmed name; not owned; must not be null
        @param caption   the caption above the text box
    */
    KwNamingDialog (const juce::String& name, KwNamingDialogCallback* callback, const juce::String& caption);
    ~KwNamingDialog() override;

    /** Creates a dialog that owns itself. */
    static void show (const juce::String& name, KwNamingDialogCallback* callback, const juce::String& caption);

    /** True for a name that "Ok" accepts: not empty and not only spaces. */
    static bool isAcceptableName (const juce::String& name);

    /** Escape (no Shift, Ctrl or Alt) presses "Cancel"; Return (no modifiers) presses "Ok"; both
        return true. Every other key returns false.
    */
    bool keyPressed (const juce::KeyPress& key) override;
    /** Draws the default mark (KwDialogKeys::drawReturnMark) around "Ok" or the focused button. */
    void paintOverChildren (juce::Graphics& g) override;

    /** The children (null once the dialog has emptied itself after "Ok"). */
    juce::TextEditor* getNameEditor() const noexcept { return nameEditor; }
    juce::Button* getOkButton() const noexcept { return okButton; }
    juce::Button* getCancelButton() const noexcept { return cancelButton; }

    /** The button whose press started the slide-out, or null. */
    juce::Button* getClickedButton() const noexcept { return clickedButton; }

    /** The dialog's animator (tests drive it with their own clock). */
    EaseComponentAnimator& getAnimator() noexcept { return animator; }

private:
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void slideOutFinished();

    KwNamingDialogCallback* callback = nullptr;
    EaseComponentAnimator animator;
    juce::TextEditor* nameEditor = nullptr;   // child
    juce::Button* okButton = nullptr;         // child
    juce::Button* cancelButton = nullptr;     // child
    juce::Button* clickedButton = nullptr;
    bool okChosen = false;
    KwDialogKeys::ReturnMarkFollower returnMark { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwNamingDialog)
};
