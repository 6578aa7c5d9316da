#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps the framework's modifier keys (juce::ModifierKeys::currentModifiers) to what the keyboard
    holds. The framework follows Shift, Ctrl and Alt only through the key events its windows
    receive; a window manager that takes a release (Alt after its Alt+F4 close) would leave the
    key held in the program's eyes, so that Escape became Alt+Escape and Ctrl+S Ctrl+Alt+S.

    The keyboard is read afresh (FrameworkInternals::readModifierKeys) whenever the keyboard moves
    to another component or window of the program (a window or a dialog takes it again) and when
    read is called. While a read finds a modifier key held, the keyboard is read again every
    pollMs until none is, since that key's release may go elsewhere too. Message thread.
*/
class ModifierKeysFollower : private juce::FocusChangeListener, private juce::Timer
{
public:
    ModifierKeysFollower();
    ~ModifierKeysFollower() override;

    /** Reads the keyboard now (the window manager's close has just come). */
    void read();

    /** True while a read found a modifier key held and the keyboard is read again until none is. */
    bool isWaitingForRelease() const { return isTimerRunning(); }

    /** How often a held modifier key is read again. */
    static constexpr int pollMs = 100;

private:
    void globalFocusChanged (juce::Component*) override;
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (ModifierKeysFollower)
};
