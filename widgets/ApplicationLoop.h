#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application's message loop: the program runs its events through these passes instead of
    the framework's own loop, at the top level (runUntilQuit, which the program's start runs in
    place of the framework's loop) and inside every dialog (runModalLoop).

    A pass waits until one of the descriptors the framework watches is ready (the message queue,
    the display, the single-instance socket, the signal descriptor below), then calls the
    callback of each ready one in turn, each looked up as it is called. It keeps no list between
    them, so a pass may run inside another (a question asked from inside a dialog opened by a
    key) and goes on safely with whatever the inner one left: a callback unregistered meanwhile
    is not called. The framework's own loop gathers the callbacks into one list it keeps, and a
    loop of its own run inside one of them lets go of the list the outer loop is still walking.

    The display's events are handed over as soon as Xlib holds them (handleDisplayEventsAsTheyArrive,
    app/DisplayEventHooks.h), and the windows are painted at the display's rate only while there
    is something to paint (app/RepaintPacer.h): the application's start sets both up.

    Message thread only.
*/
namespace ApplicationLoop
{
    /** Waits until one of the descriptors the framework's loop watches is ready (or timeoutMs
        has passed; a negative time waits as long as it takes), then calls the callback of each
        that is ready, one by one. A descriptor unregistered by an earlier callback of the same
        pass is skipped. With no descriptor watched at all nothing can turn ready: the pass waits
        out a time of 0 or more and returns at once for a negative one.

        @returns true when any descriptor was ready
    */
    bool dispatchReady (int timeoutMs);

    /** From now until the process ends, SIGINT (Ctrl+C in the terminal the program was started
        from), SIGTERM (a desktop's log-out) and SIGHUP (a closed terminal) each end the
        application at once (juce::JUCEApplicationBase::quit), without asking first as a quit
        from the window does when there are changes: changes not saved are lost. The loops end (a
        question ends with its cancel answer, a job under a status window is waited for), the
        application shuts down, and the process ends with its own exit status. A signal that
        comes during shutdown changes nothing. The handlers replace the framework's own (which only sets a flag that its
        own loop reads every two seconds): call it once the framework runs, as the program's start
        does; runUntilQuit calls it too. Calling it again does no harm.
    */
    void endOnSignals();

    /** Runs the program's top-level loop until the application is asked to quit (endOnSignals is
        in place meanwhile), then lets the framework deliver what was posted before its stop
        message. Also ends when the framework watches no descriptor at all.
    */
    void runUntilQuit();

    /** Makes component modal (unless it already is) and runs passes until it leaves the modal
        state, the program is asked to quit, or the framework watches no descriptor at all. The
        component that held the keyboard before gets it back when it is still showing and no
        other modal component blocks it.

        @returns the value the component left the modal state with (0 when it was ended otherwise)
    */
    int runModalLoop (juce::Component& component);

    /** True while a runModalLoop runs, at any depth. Its caller goes on only once it returns, so
        a callback run meanwhile, even after the component has left the modal state, is still
        inside that caller's work.
    */
    bool isInsideModalLoop() noexcept;
}
