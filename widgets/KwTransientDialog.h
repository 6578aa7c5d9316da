#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps a dialog's window with the window it belongs to, its owner: the window of the modal
    component it was opened over (the file dialog under "File already exists"), else the main
    window, else the active window.

    Each time the dialog's window is shown, the owner is found afresh and the dialog is centred
    over it (kept inside the owner's screen, 12 pixels from its edges), whatever place the dialog
    was given before: a dialog made before its owner moved, or while no window of the program was
    active, still comes up over it. Without an owner (the main window minimised) it comes up over
    where the main window stands, and without a main window where it was put. It is painted as it
    is shown, before the window manager takes it in: the framework's first paint of a window sends
    the window's place again, and made later it could send the corner the window manager held the
    window in for a moment.

    Each time the dialog's window is shown (or gets a new system window while shown), it is
    marked transient for its owner (KwTransientHint), so the window manager keeps it above the
    owner: a click on the main window's title bar no longer sends the dialog behind it. While the
    dialog is the innermost modal component, a window of the program it blocks that takes the
    keyboard (as the window manager gives it to a window whose title bar was clicked) gives it
    straight back: the dialog comes to the front and the control of it that last held the keyboard
    has it again. The windows it stands above are its owner and, where the owner is a dialog too,
    that dialog's owner and so on: the main window gives the keyboard back to a question asked from
    the file dialog.

    A dialog window holds one as a member, made with the window; it must not outlive the window.
    Message thread only.
*/
class KwTransientDialog : private juce::ComponentListener,
                          private juce::FocusChangeListener
{
public:
    explicit KwTransientDialog (juce::Component& dialogWindow);
    ~KwTransientDialog() override;

    /** The window the dialog was marked transient for while shown; null while it is hidden or
        without a system window. */
    juce::Component* getOwner() const noexcept { return owner.getComponent(); }

private:
    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void globalFocusChanged (juce::Component* focused) override;

    /** True when window is the owner, or the owner's owner where that is a dialog too, and so on. */
    bool isAbove (const juce::Component* window) const;
    /** Marks the dialog's current system window, when it is shown and has not been marked. */
    void markOwner();
    /** Centres the dialog over its owner (or where the main window stands). */
    void placeOverOwner();
    /** Paints the dialog's window before it is shown. */
    void paintBeforeShowing();
    static juce::Component* findOwner (const juce::Component& dialog);

    juce::Component& dialog;
    juce::Component::SafePointer<juce::Component> owner, lastFocused;
    void* markedWindow = nullptr;

    JUCE_DECLARE_NON_COPYABLE (KwTransientDialog)
};
