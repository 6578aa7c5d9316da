#include "app/DisplayEventHooks.h"

#include "app/RepaintPacer.h"
#include "frameworkinternals/gui/WindowSystemInternals.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Xlib's types for its hooks; its macros stay in this file (it is never compiled in a batch).
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>

#include <dlfcn.h>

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

/** Set from the first event queued or request made until the loop has taken the wake-up: the
    message is posted once per batch, however long. */
std::atomic<bool> wakePending { false };

/** Set when an event that exposes part of a window was queued, until the loop has handled it. */
std::atomic<bool> exposureQueued { false };

void handleQueuedEvents();

/** The wake-up, posted to the framework's message queue: it needs no descriptor of its own, so
    nothing is registered with the framework's loop or left behind when the framework stops. One
    object, posted again for each batch. */
class WakeMessage : public juce::MessageManager::MessageBase
{
public:
    void messageCallback() override { handleQueuedEvents(); }
};

juce::MessageManager::MessageBase::Ptr wakeMessage;

/** Runs on whichever thread made the Xlib call: it only posts the message. */
void wakeTheLoop()
{
    // Without a message loop (it has quit, or is gone) there is nobody to wake.
    if (! wakePending.exchange (true) && ! wakeMessage->post())
        wakePending = false;
}

/** Xlib's conversion of an event coming off the wire into its queue (the display locked),
    followed by a wake-up of the message loop. */
Bool convertAndWake (Display* display, XEvent* event, xEvent* wire)
{
    const auto type = wire->u.u.type & (eventTypes - 1);
    const auto queued = originalConverters[type] (display, event, wire);

    if (queued)
    {
        if (type == Expose)
            exposureQueued = true;

        wakeTheLoop();
    }

    return queued;
}

/** Called by Xlib after each call that makes a request, which may stay in Xlib's buffer. */
int wakeAfterRequest (Display* display)
{
    wakeTheLoop();
    return earlierAfterFunction != nullptr ? earlierAfterFunction (display) : 0;
}

/** The wake-up, on the message thread: the framework's display callback sends what the program
    asked of the display, then reads and handles what Xlib holds (and whatever more has arrived),
    as it does when the connection turns readable; areas it exposed are painted at the repaint
    pacer's next tick. */
void handleQueuedEvents()
{
    wakePending = false;

    // Once the framework has closed its display there is nothing left to hand over.
    if (FrameworkInternals::getDisplay() == nullptr)
        return;

    // An exposure queued from here on comes with a wake-up of its own.
    const bool exposed = exposureQueued.exchange (false);

    // It begins by flushing Xlib's buffer, which sends the requests.
    FrameworkInternals::handleDisplayEvents();

    // The framework has noted the exposed areas for their windows' next paint.
    if (exposed)
        RepaintPacer::windowsExposed();
}
}

bool handleDisplayEventsAsTheyArrive()
{
    auto* display = FrameworkInternals::getDisplay();

    if (display == nullptr)
        return false;

    // The library the framework loaded for its display (the program does not link it).
    auto* library = ::dlopen (FrameworkInternals::windowSystemLibraries[0], RTLD_LAZY | RTLD_NOLOAD);

    if (library == nullptr)
        return false;

    const auto setConverter = reinterpret_cast<SetWireToEvent> (::dlsym (library, "XESetWireToEvent"));
    const auto setAfterFunction = reinterpret_cast<SetAfterFunction> (::dlsym (library, "XSetAfterFunction"));
    ::dlclose (library);

    if (setConverter == nullptr || setAfterFunction == nullptr)
        return false;

    if (wakeMessage == nullptr)
        wakeMessage = new WakeMessage();

    // A message posted to a framework that has since gone was never handled.
    wakePending = false;
    exposureQueued = false;

    // Types 0 and 1 are errors and replies, never queued as events. The display stays locked
    // while a converter and its original are swapped, so no event is converted in between; a
    // display hooked before keeps its originals.
    FrameworkInternals::withDisplayLocked ([&]
    {
        for (int type = 2; type < eventTypes; ++type)
            if (const auto previous = setConverter (display, type, convertAndWake); previous != convertAndWake)
                originalConverters[type] = previous;

        if (const auto previous = setAfterFunction (display, wakeAfterRequest); previous != wakeAfterRequest)
            earlierAfterFunction = previous;
    });

    return true;
}
