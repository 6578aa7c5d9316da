/*
 * Sends each alert through one process-wide function pointer: null, its initial value, selects the
 * X bell, and anything else is called instead. The X path looks up its Xlib functions on first use
 * and keeps the outcome, so a lookup that fails leaves the X bell silent for the rest of the
 * process.
 */
#include "widgets/AlertBell.h"

#include "frameworkinternals/base/FrameworkInternals.h"

namespace
{
    AlertBell::Ringer installedRinger = nullptr;

    /** The few X calls the bell needs, looked up once. */
    struct XBellCalls
    {
        using OpenDisplay = void* (*) (const char*);
        using Bell = int (*) (void*, int);
        using CloseDisplay = int (*) (void*);

        OpenDisplay openDisplay = FrameworkInternals::xlib<OpenDisplay> ("XOpenDisplay");
        Bell bell = FrameworkInternals::xlib<Bell> ("XBell");
        CloseDisplay closeDisplay = FrameworkInternals::xlib<CloseDisplay> ("XCloseDisplay");

        bool usable() const noexcept { return openDisplay != nullptr && bell != nullptr && closeDisplay != nullptr; }
    };
}

void AlertBell::ringDisplayBell()
{
    static const XBellCalls calls;
    // All three calls are required up front: a display opened without XCloseDisplay at hand would
    // leave its connection open.
    if (! calls.usable())
        return;

    void* display = calls.openDisplay (nullptr);
    if (display == nullptr)
        return;

    calls.bell (display, 0);   // the keyboard's base volume
    calls.closeDisplay (display);   // flushes the request to the server
}

void AlertBell::ring()
{
    if (installedRinger != nullptr)
        installedRinger();
    else
        ringDisplayBell();
}

AlertBell::Ringer AlertBell::setRinger (Ringer ringer)
{
    auto previous = installedRinger;
    installedRinger = ringer;
    return previous;
}
