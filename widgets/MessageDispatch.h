#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's own passes of the framework's message loop, safe to nest.

    The framework's loop gathers the callbacks of the descriptors that turned readable (the
    display, the message queue, the program's own sockets) into one list it keeps, then calls
    them in turn. A modal loop started by one of those callbacks (a dialog opened by a key, a
    question asked from inside that dialog) runs the same gathering on the same list: when it
    returns, the outer loop goes on through entries the inner one let go, and calls a callback
    that may be gone (a crash behind a dialog, at random, when two descriptors were ready at
    once). These passes keep no list: each ready descriptor's callback is looked up and called
    by itself, so a pass may run inside another, and a framework loop run inside one of them
    (the framework's own message boxes) is the only one of its kind at that moment.

    Message thread only.
*/
namespace MessageDispatch
{
    /** Waits until one of the descriptors the framework's loop watches is ready (or timeoutMs
        has passed; a negative time waits as long as it takes), then calls the callback of each
        that is ready, one by one. A descriptor unregistered by an earlier callback of the same
        pass is skipped.

        @returns true when any descriptor was ready
    */
    bool dispatchReady (int timeoutMs);

    /** Runs the program's top-level loop until the framework is asked to stop (a quit), then
        lets the framework deliver what was posted before its stop message. Ctrl+C in the
        terminal the program was started from asks the application to quit, as the framework's
        own loop does.
    */
    void runUntilQuit();

    /** Makes component modal (unless it already is) and runs passes until it leaves the modal
        state or the program is asked to quit. The component that held the keyboard before gets
        it back when it is still showing and no other modal component blocks it.

        @returns the value the component left the modal state with (0 when a quit ended it)
    */
    int runModalLoop (juce::Component& component);

    /** True while a runModalLoop runs, at any depth. Its caller goes on only once it returns, so
        a callback run meanwhile, even after the component has left the modal state, is still
        inside that caller's work.
    */
    bool isInsideModalLoop() noexcept;
}
