#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

struct _XDisplay;

/** Everything the program takes from the framework's window system beyond its published
    interface: its X11 display and the state of its windows' paints, its windows' own repaint
    timers, the libraries it loads, how it opens its display, and its tooltip window's rules.
    The part without windows, and how the build holds all of it to one framework version, is in
    frameworkinternals/base/FrameworkInternals.h.
*/
namespace FrameworkInternals
{
    //==============================================================================
    // The X libraries and the display: juce_gui_basics/native/x11/juce_linux_X11_Symbols.cpp and
    // juce_linux_XWindowSystem.cpp (XWindowSystem::initialiseXDisplay).

    /** The X libraries the framework opens at run time, when its first window opens the display,
        and closes again at quit. The program links none of them.
    */
    constexpr const char* windowSystemLibraries[] = { "libX11.so.6", "libXext.so.6", "libXcursor.so.1",
                                                      "libXinerama.so.1", "libXrandr.so.2", "libXrender.so.1" };

    /** Closing the X libraries at quit unmaps them while memory they point at is still alive,
        which the leak checker then takes for lost: this holds them open for the life of the
        process. Call before the framework's first window; the program's start does.
    */
    void keepWindowSystemLibrariesLoaded();

    /** The display the framework connects to when $DISPLAY is empty, and how many times it tries
        (a first try may fail on some systems). Without a display it goes on, and fails later on
        the first call that needs one.
    */
    constexpr const char* displayWhenUnset = ":0.0";
    constexpr int displayOpenAttempts = 2;

    /** The framework's connection to its X display; null before the first window opened it,
        after the framework closed it, and where there is no display. Message thread.
    */
    _XDisplay* getDisplay();

    /** Calls locked with the framework's lock on its display held: the framework's own calls on
        other threads wait meanwhile. Message thread.
    */
    void withDisplayLocked (const std::function<void()>& locked);

    /** Runs the framework's display callback now, as its loop runs it once the display's
        connection turns readable: it begins with XPending, which sends the requests waiting in
        Xlib's buffer and reads what the connection holds, then takes and handles every event in
        Xlib's queue. Does nothing without a display. Message thread.
    */
    void handleDisplayEvents();

    /** How many of the window's paints the display has not yet reported finished (the framework
        paints a window again only once this is 0). Message thread.
    */
    int paintsPendingFor (juce::ComponentPeer& window);

    /** Takes the display's reports of the window's finished paints from Xlib's queue (which also
        sends the requests waiting in Xlib's buffer). Message thread.
    */
    void takeFinishedPaints (juce::ComponentPeer& window);

    //==============================================================================
    // The windows' own repaint timers: juce_gui_basics/native/juce_linux_Windowing.cpp
    // (LinuxComponentPeer::updateVBlankTimer, onVBlank, LinuxRepaintManager).

    /** Every window the framework creates on Linux gets a timer at its display's refresh rate
        (100 Hz where the display reports none) that, at each tick, tells the window's
        juce::ComponentPeer::VBlankListeners, paints what was asked since the last tick, and lets
        the window's back buffer go once it has gone unused for backBufferKeptMs. The timer ticks
        for as long as the window exists. A window reads its rate from the displays' list when it
        is created and when its bounds are read afresh (and rereadRates); a rate below zero is "no
        timer", so the window stops or never starts its own.

        Message thread.
    */
    class WindowRepaintTimers
    {
    public:
        /** Windows that read their rate from now on start no timer (those with one keep it until
            they read again). The displays' rates are kept for turnOn. Call again when the
            displays may have changed: a list read afresh has its rates again.
        */
        void turnOff();

        /** Gives the displays the rates turnOff kept: windows that read their rate from now on
            tick again.
        */
        void turnOn();

        /** The first display's rate as the windows' timers take it (100 where it reports none). */
        int getTicksPerSecond() const noexcept { return ticksPerSecond; }

        /** Makes every window read its rate now, so that it starts or stops its timer as the
            rate says. Does nothing without a display.
        */
        static void rereadRates();

        /** How long a window's back buffer may go unused before its timer lets it go. */
        static constexpr juce::uint32 backBufferKeptMs = 3000;

    private:
        std::vector<std::optional<double>> rates;
        int ticksPerSecond = 100;
    };

    //==============================================================================
    // The tooltip window: juce_gui_basics/windows/juce_TooltipWindow.cpp (timerCallback).

    /** When the framework's tooltip window shows a tip: it looks at the pointer every pollMs; a tip
        shows once the component and its tip under the pointer have stayed the same, without a
        press and without a move of more than steadiness pixels between two looks, for the
        window's delay; while a tip shows, and for justGoneMs after it went, another component's
        tip shows at once; no tip shows while the pointer is where the last button press was.
    */
    namespace TooltipRules
    {
        constexpr int pollMs = 123;
        constexpr float steadiness = 12.0f;
        constexpr juce::uint32 justGoneMs = 500;
    }
}
