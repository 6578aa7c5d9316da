#pragma once

/** The alert sound: the bell of the X display the program's windows are on.

    The X library is loaded when the bell first rings (FrameworkInternals::xlib), not linked: the
    batch job and the tools run where there is no X library at all. Each ring opens its own short connection to the
    display that DISPLAY names (the one the framework's windows use), asks the server for its bell
    at the keyboard's base volume and closes the connection, which sends the request. Without a
    display, or without the library, a ring does nothing.

    Message thread only (the ringer for tests is a plain process-wide pointer).
*/
namespace AlertBell
{
    /** What a ring does. */
    using Ringer = void (*)();

    /** Rings the bell once (or calls the ringer a test installed). */
    void ring();

    /** The X bell itself, whatever ringer is installed. */
    void ringDisplayBell();

    /** Installs another ringer (tests count rings with it); nullptr restores the X bell.
        @returns the ringer installed before
    */
    Ringer setRinger (Ringer ringer);
}
