#include "platform/AlertBell.h"

#include <dlfcn.h>

namespace
{
    AlertBell::Ringer installedRinger = nullptr;

    /** The few X calls the bell needs, looked up once in the library the framework uses too. */
    struct XBellCalls
    {
        using OpenDisplay = void* (*) (const char*);
        using Bell = int (*) (void*, int);
        using CloseDisplay = int (*) (void*);

        OpenDisplay openDisplay = nullptr;
        Bell bell = nullptr;
        CloseDisplay closeDisplay = nullptr;

        XBellCalls()
        {
            // Never unloaded: the framework has the same library open for the program's lifetime.
            void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
            if (library == nullptr)
                return;
            openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
            bell = reinterpret_cast<Bell> (dlsym (library, "XBell"));
            closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));
        }

        bool usable() const noexcept { return openDisplay != nullptr && bell != nullptr && closeDisplay != nullptr; }
    };
}

void AlertBell::ringDisplayBell()
{
    static const XBellCalls calls;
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
