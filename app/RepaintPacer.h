#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints the windows' pending repaints at the display's rate while there is something to paint,
    and lets the program sleep otherwise.

    On Linux the framework gives every window a timer at the display's refresh rate (100 Hz where
    the display reports none) that paints what was asked for since its last tick; it ticks for
    as long as the window exists, so an idle window still wakes the program hundreds of times a
    second. The framework takes that rate from the displays' vertical frequency, which it uses
    for nothing else: the pacer sets the rate below zero, which a window takes for "no timer", so
    each window created afterwards starts none, and paces the windows' repaints itself. It learns
    of them where they come from: a repaint asked of a window's component (a watch it puts on
    every window on the desktop), and the display's events and the program's requests (exposed
    areas, finished paints, new windows), after which the message loop wakes it
    (handleDisplayEventsAsTheyArrive). Its own timer runs only until a tick finds nothing more to
    paint; the framework's per-window frame listeners (VBlankAttachment) no longer tick.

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

    /** Starts the pacer's ticks, if the pacer exists: a repaint was asked for somewhere. */
    static void wake();

private:
    void timerCallback() override;
    void watchDesktopWindows();
    void setDisplayRates (bool keepNone);

    std::vector<std::optional<double>> displayRates;
    int ticksPerSecond = 100;
    bool repaintAsked = false;
    bool windowWithoutWatch = false;

    JUCE_DECLARE_NON_COPYABLE (RepaintPacer)
};
