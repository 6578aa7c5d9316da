#pragma once

/** The window manager's transient mark on the program's own system windows: a window marked
    transient for another (its owner) is kept above it and goes where it goes.

    The mark is set on the framework's own connection to the display, in the order of the
    framework's requests (FrameworkInternals::markTransientFor): set before a window is shown, the
    window manager finds it when it first takes the window in. Message thread only.
*/
namespace KwTransientHint
{
    /** Marks window transient for owner, or takes the mark off with a null owner.

        @param window  a system window of the program, as juce::ComponentPeer::getNativeHandle gives it
        @param owner   another one, or null
        @returns false where the framework has no display to mark windows on (no X server)
    */
    bool set (void* window, void* owner);
}
