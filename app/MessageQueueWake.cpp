#include "app/MessageQueueWake.h"

#include "app/RepaintPacer.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

// The framework keeps its display behind its X11 window system, declared in a header of its own
// that needs Xlib's types first. Their macros stay in this file (it is never compiled in a batch).
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#undef KeyPress
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include <dlfcn.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
using WireToEvent = Bool (*) (Display*, XEvent*, xEvent*);
using SetWireToEvent = WireToEvent (*) (Display*, int, WireToEvent);
using AfterFunction = int (*) (Display*);
using SetAfterFunction = AfterFunction (*) (Display*, AfterFunction);

/** Xlib's converters, one per event type (the type's top bit only says the event was sent by
    another client). */
constexpr int eventTypes = 128;
WireToEvent originalConverters[eventTypes] {};
AfterFunction earlierAfterFunction = nullptr;

int wakeDescriptor = -1;
int displayDescriptor = -1;

/** Set from the first event queued or request made until the loop has taken the wake-up: the
    descriptor is written once per batch, however long. */
std::atomic<bool> wakePending { false };

/** Runs on whichever thread made the Xlib call: it only writes to a descriptor. */
void wakeTheLoop()
{
    if (! wakePending.exchange (true))
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (wakeDescriptor, &one, sizeof (one));
    }
}

/** Xlib's conversion of an event coming off the wire into its queue (the display locked),
    followed by a wake-up of the message loop. */
Bool convertAndWake (Display* display, XEvent* event, xEvent* wire)
{
    const auto type = wire->u.u.type & (eventTypes - 1);
    const auto queued = originalConverters[type] (display, event, wire);

    if (queued)
        wakeTheLoop();

    return queued;
}

/** Called by Xlib after each call that makes a request, which may stay in Xlib's buffer. */
int wakeAfterRequest (Display* display)
{
    wakeTheLoop();
    return earlierAfterFunction != nullptr ? earlierAfterFunction (display) : 0;
}

/** The loop's callback for the wake-up: the framework's display callback sends what the program
    asked of the display, then reads and handles what Xlib holds (and whatever more has arrived),
    as it does when the connection turns readable. */
void handleQueuedEvents (int fd)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const auto bytes = ::read (fd, &count, sizeof (count));
    wakePending = false;

    // Once the framework has closed its display there is nothing left to hand over.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    // It begins by flushing Xlib's buffer, which sends the requests.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (displayDescriptor);

    // The events may have exposed part of a window or ended a paint: there may be more to paint.
    RepaintPacer::wake();
}
}

bool handleDisplayEventsAsTheyArrive()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    // The library the framework loaded for its display (the program does not link it).
    auto* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);

    if (library == nullptr)
        return false;

    const auto setConverter = reinterpret_cast<SetWireToEvent> (::dlsym (library, "XESetWireToEvent"));
    const auto setAfterFunction = reinterpret_cast<SetAfterFunction> (::dlsym (library, "XSetAfterFunction"));
    ::dlclose (library);

    if (setConverter == nullptr || setAfterFunction == nullptr)
        return false;

    if (wakeDescriptor < 0)
        wakeDescriptor = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    if (wakeDescriptor < 0)
        return false;

    // A framework started again (as tests do) has a message loop and a display of its own.
    const auto loopFds = juce::LinuxEventLoopInternal::getRegisteredFds();

    if (std::find (loopFds.begin(), loopFds.end(), wakeDescriptor) == loopFds.end())
        juce::LinuxEventLoop::registerFdCallback (wakeDescriptor, handleQueuedEvents);

    displayDescriptor = ConnectionNumber (display);

    // Types 0 and 1 are errors and replies, never queued as events. The display stays locked
    // while a converter and its original are swapped, so no event is converted in between; a
    // display hooked before keeps its originals.
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    for (int type = 2; type < eventTypes; ++type)
        if (const auto previous = setConverter (display, type, convertAndWake); previous != convertAndWake)
            originalConverters[type] = previous;

    if (const auto previous = setAfterFunction (display, wakeAfterRequest); previous != wakeAfterRequest)
        earlierAfterFunction = previous;

    return true;
}
