#pragma once

#include "widgets/ModifierKeysFollower.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GenericAppComponent;

/** The application's only top-level window. It owns the workspace controller as its content,
    runs the controller's start-up, interface building and tooltip set-up, sizes itself from the
    displays, restores and keeps saving its position and size ("windowSavedState"), and turns
    its close button into the application's quit request. Its modifier keys are the keyboard's
    after each close request and each move of the keyboard (ModifierKeysFollower). Message thread.

    It carries the application's name as its title from the start and stays hidden until its
    owner shows it, once the start-up work (a picture named on the command line is opened then)
    is done: the first thing on screen is the painted window, not an empty one under a class
    name.
*/
class QuorMainWindow : public juce::DocumentWindow,
                       private juce::Timer
{
public:
    /** Asks the running application for the main component and builds the window around it
        (hidden, and not yet on the desktop: showPainted puts it there). */
    QuorMainWindow();

    /** Builds the window around controller (taking ownership); for a window without an
        application object.
    */
    explicit QuorMainWindow (GenericAppComponent* controller);

    /** Removes the menu bar, deletes the controller, then the window. */
    ~QuorMainWindow() override;

    /** Shows the window with its first frame already painted: the frame is drawn while the
        window is still hidden and becomes what the display server fills the window with when it
        maps it (until the window has painted itself), so no empty window ever shows.
    */
    void showPainted();

    /** The window manager's close (the title bar's button, Alt+F4): asks the application to quit
        (it decides); never deletes the window itself. While a dialog, a question or a save holds
        the window (GenericAppComponent::isWindowHeld) it asks nothing: the dialog comes forward
        with the keyboard and the alert sound plays, as for a click on the window under it.
    */
    void closeButtonPressed() override;

    GenericAppComponent* getController() const noexcept { return controller; }

    /** True while the window waits for a modifier key the keyboard held at a close or a move of
        the keyboard to be let go (ModifierKeysFollower): its modifier keys may still change. */
    bool isWaitingForModifierKeys() const { return modifierKeys.isWaitingForRelease(); }

    /** True once the constructor has restored the saved state; only then moves and resizes
        are saved.
    */
    static bool isStateSavingOn() noexcept { return stateSavingOn; }

protected:
    /** Hands the keyboard on to the workspace when the window itself holds it. */
    void focusGained (FocusChangeType cause) override;
    void resized() override;
    void moved() override;

private:
    void build();
    void saveWindowState();
    /** Gives the window no background picture again (see showPainted). */
    void timerCallback() override;

    unsigned long windowWithBackground = 0;   // the native window showPainted gave its first frame

    GenericAppComponent* controller = nullptr;
    ModifierKeysFollower modifierKeys;
    static bool stateSavingOn;

    JUCE_DECLARE_NON_COPYABLE (QuorMainWindow)
};
