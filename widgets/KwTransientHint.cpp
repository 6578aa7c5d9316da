#include "widgets/KwTransientHint.h"

#include "frameworkinternals/gui/WindowSystemInternals.h"

// Xlib's macros stay in this file (it is never compiled in a batch).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

#include <dlfcn.h>

namespace
{
using ChangeProperty = int (*) (Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
using DeleteProperty = int (*) (Display*, Window, Atom);
using DisplayCall = int (*) (Display*);
using LockDisplay = void (*) (Display*);

/** Xlib's calls, from the library the framework loaded for its display (the program does not
    link it). Looked up at each use: a framework started again (as tests do) loads it again. */
struct Xlib
{
    ChangeProperty changeProperty = nullptr;
    DeleteProperty deleteProperty = nullptr;
    DisplayCall flush = nullptr;
    LockDisplay lock = nullptr, unlock = nullptr;

    Xlib()
    {
        if (auto* library = ::dlopen (FrameworkInternals::windowSystemLibraries[0], RTLD_LAZY | RTLD_NOLOAD))
        {
            changeProperty = reinterpret_cast<ChangeProperty> (::dlsym (library, "XChangeProperty"));
            deleteProperty = reinterpret_cast<DeleteProperty> (::dlsym (library, "XDeleteProperty"));
            flush = reinterpret_cast<DisplayCall> (::dlsym (library, "XFlush"));
            lock = reinterpret_cast<LockDisplay> (::dlsym (library, "XLockDisplay"));
            unlock = reinterpret_cast<LockDisplay> (::dlsym (library, "XUnlockDisplay"));
            ::dlclose (library);   // the framework's own handle keeps it loaded
        }
    }

    bool complete() const noexcept
    {
        return changeProperty != nullptr && deleteProperty != nullptr && flush != nullptr && lock != nullptr && unlock != nullptr;
    }
};
}

namespace KwTransientHint
{
bool set (void* window, void* owner)
{
    // The one reach into the framework's internals: its display. A mark sent on a connection of
    // our own could overtake the framework's request that makes the window, still in Xlib's
    // buffer, and be refused by the server.
    auto* display = FrameworkInternals::getDisplay();

    if (display == nullptr || window == nullptr)
        return false;

    const Xlib xlib;

    if (! xlib.complete())
        return false;

    const auto windowId = (Window) reinterpret_cast<std::uintptr_t> (window);
    const auto ownerId = (Window) reinterpret_cast<std::uintptr_t> (owner);

    xlib.lock (display);

    if (ownerId != 0)
        xlib.changeProperty (display, windowId, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (&ownerId), 1);
    else
        xlib.deleteProperty (display, windowId, XA_WM_TRANSIENT_FOR);

    // Sent now: a window already shown has its mark changed without waiting for the loop.
    xlib.flush (display);
    xlib.unlock (display);
    return true;
}
}
