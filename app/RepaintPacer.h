#pragma once

#include "frameworkinternals/gui/WindowSystemInternals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Paints the windows' pending repaints at the display's rate while there is something to paint,
    and lets the program sleep otherwise.

    On Linux the framework gives every window a timer of its own at the display's refresh rate
    that paints what was asked for since its last tick (FrameworkInternals::WindowRepaintTimers);
    it ticks for as long as the window exists, so an idle window still wakes the program a
    hundred times a second. The pacer turns those timers off for the windows created while it
    lives and paces the windows' repaints itself. It learns of them where they come from: a
    repaint asked of a window's component (a watch it puts on every window on the desktop), and
    the areas the display exposes (a window shown or uncovered), which the display-event hooks
    report (handleDisplayEventsAsTheyArrive). Each tick paints the windows that have something
    to paint, once the display has finished their last paint; the pacer's timer runs only until
    a tick finds nothing more to paint. The framework's per-window frame listeners
    (VBlankAttachment) no longer tick.

    The windows' timers also let each window's back buffer (a picture the size of what it last
    painted, a whole window after a full paint) go once it has been unused for a few seconds.
    The pacer keeps that: once no window has been painted for that long, it gives each window one
    tick of its own timer, in which the framework lets the buffer go; the next paint makes a new
    one.

    Create one on the message thread once the framework's display is open and before the windows
    it should pace exist; windows created before keep the framework's timer. Destroy it after the
    windows created while it lived (they have no timer of their own); it gives the displays their
    rates back, so windows created later use the framework's timers again.
*/
class RepaintPacer : private juce::Timer
{
public:
    RepaintPacer();
    ~RepaintPacer() override;

    /** True while the pacer's timer runs: something was asked to be painted, or a window waits
        for the display to finish its last paint. */
    bool isPacing() const { return isTimerRunning(); }

    /** A repaint was asked of window (a component on the desktop): it is painted at the pacer's
        next tick, if the pacer exists. */
    static void repaintAsked (juce::Component& window);

    /** The display exposed parts of windows: each window is painted at the pacer's next tick, if
        the pacer exists. */
    static void windowsExposed();

private:
    class BackBufferRelease;

    void startTicks();
    void timerCallback() override;
    void watchDesktopWindows();

    FrameworkInternals::WindowRepaintTimers windowTimers;
    std::unique_ptr<BackBufferRelease> backBufferRelease;
    juce::Array<juce::Component*> windowsAsked;   // compared, never followed: one may have gone
    bool allWindowsAsked = false;
    bool windowWithoutWatch = false;

    JUCE_DECLARE_NON_COPYABLE (RepaintPacer)
};
