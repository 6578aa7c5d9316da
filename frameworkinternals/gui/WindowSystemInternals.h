#pragma once

#include "frameworkinternals/base/FrameworkInternals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

/** Everything the program takes from the framework's window system beyond its published
    interface: every call on its X11 connection (the state of its windows' paints, their
    transient marks, Xlib's hooks on its events and requests), its windows' own repaint timers,
    its list of displays, the libraries it loads, how it opens its display, and its tooltip
    window's rules. Nothing else in the program holds the framework's connection. The part
    without windows, and how the build holds all of it to one framework version, is in
    frameworkinternals/base/FrameworkInternals.h.
*/
namespace FrameworkInternals
{
    //==============================================================================
    // The X libraries and the display: juce_gui_basics/native/x11/juce_linux_X11_Symbols.cpp and
    // juce_linux_XWindowSystem.cpp (XWindowSystem::initialiseXDisplay, ScopedXLock).

    /** Closing the X libraries (windowSystemLibraries) at quit unmaps them while memory they
        point at is still alive, which the leak checker then takes for lost: this holds them open
        for the life of the process. Call before the framework's first window; the program's start
        does.
    */
    void keepWindowSystemLibrariesLoaded();

    /** The display the framework connects to when $DISPLAY is empty, and how many times it tries
        (a first try may fail on some systems). Without a display it goes on, and fails later on
        the first call that needs one.
    */
    constexpr const char* displayWhenUnset = ":0.0";
    constexpr int displayOpenAttempts = 2;

    /** True while the framework has its connection to an X display: false before the first
        window opened it, after the framework closed it, and where there is no display. Message
        thread.
    */
    bool hasDisplay();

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

    /** Marks window transient for owner on the framework's connection, or takes the mark
        (WM_TRANSIENT_FOR) off with a null owner, with the framework's lock on its display held,
        and sends it at once. Sent in the order of the framework's own requests, a mark set before
        the window is shown is there when the window manager first takes the window in; on a
        connection of its own it could overtake the request that makes the window, still in Xlib's
        buffer, and be refused. Message thread.

        @param window  a window of the program's, as juce::ComponentPeer::getNativeHandle gives it
        @param owner   another one, or null
        @returns false, sending nothing, without a display or a window
    */
    bool markTransientFor (void* window, void* owner);

    /** Sets the framework's modifier keys (juce::ModifierKeys::currentModifiers; the mouse
        buttons stay) to the Shift, Ctrl and Alt keys the keyboard holds now, as the X server
        reads it on the framework's connection. The framework otherwise follows the modifier keys
        only through the key events its windows receive, so a release the window manager takes
        (Alt after its Alt+F4) would leave it holding the key. Message thread.
        @returns false, changing nothing, without a display
    */
    bool readModifierKeys();

    //==============================================================================
    // Xlib's hooks on the display's traffic (XESetWireToEvent, XSetAfterFunction), which the
    // framework leaves as Xlib sets them.

    /** Called when Xlib has taken an event off the display's connection into its queue, with
        whether the event exposes part of a window (Expose).
    */
    using EventQueuedHook = void (*) (bool exposes);

    /** Called after each Xlib call that makes a request, which may stay in Xlib's buffer. */
    using RequestMadeHook = void (*)();

    /** Hooks Xlib's conversion of each incoming event on the framework's display and its call
        after each request: after Xlib's own converter has queued an event, eventQueued is
        called; after each request, requestMade, then the after-function set before. The hooks
        run on whichever thread made the Xlib call, inside Xlib (the display may be locked): they
        may call no Xlib function.

        Hooking again (a display opened again) keeps the originals and takes the new hooks. Call
        once the framework's display is open. Message thread.

        @returns false where there is no display or this Xlib cannot be hooked
    */
    bool hookDisplayTraffic (EventQueuedHook eventQueued, RequestMadeHook requestMade);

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
    // The list of displays: juce_gui_basics/desktop/juce_Displays.h (Displays::displays, which
    // juce::Desktop hands out read-only and fills afresh only when the displays change).

    // juce::Desktop hands the list out read-only and fills it afresh only when the displays
    // change; only the windows' rates above and a stand-in screen are ever written into it.

    /** Lists screen as the framework's only display when its list is empty, as it is without an X
        server, so that windows that lay themselves out on their screen can be built in-process
        (tests/support/StandInScreen.h). Returns whether it was listed: with displays of its own
        the framework's list is left as it is. Message thread.
    */
    bool addStandInScreen (const juce::Displays::Display& screen);

    /** Takes the screens addStandInScreen listed out of the framework's list again, and nothing
        else. Message thread.
    */
    void removeStandInScreen();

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
