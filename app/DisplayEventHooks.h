#pragma once

/** The display-event hooks: the application's loop (widgets/ApplicationLoop.h) handles the
    display's events as soon as Xlib holds them, and sends what the program asked of the display
    before it sleeps.

    The framework reads X events when the display connection's socket turns readable. Xlib also
    reads that socket whenever it waits for the reply to a request (the pointer's position, a
    property, a sync after a paint) and keeps every event that came in before the reply in its
    own queue. The socket is then empty, so those events (a key press, a click, the close
    button) would wait for the next event to arrive, which on a quiet desktop may take long or
    never come. Requests wait the other way: the framework makes many (a paint, a new window's
    mapping, a title) without flushing Xlib's buffer, and they go out only with a later call.

    This hooks Xlib's conversion of each incoming event and its call after each request
    (FrameworkInternals::hookDisplayTraffic): either posts a message to the framework's message
    queue, whose callback runs the framework's own display callback (which flushes Xlib's
    buffer, then handles the queue) and tells the repaint pacer (RepaintPacer) when the display
    exposed parts of windows, before the loop sleeps again. Nothing polls: with no events and no
    requests there are no wake-ups.

    Call once the framework's display is open (after the first window has been created); later
    calls do nothing more. Message thread only.

    @returns true when the hooks are in place; false where there is no X display or this Xlib
             cannot be hooked (the framework then reads its events as it always did)
*/
bool handleDisplayEventsAsTheyArrive();
