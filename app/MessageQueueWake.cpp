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

int displayDescriptor = -1;

/** Set from the first event queued or request made until the loop has taken the wake-up: the
    message is posted once per batch, however long. */
std::atomic<bool> wakePending { false };

void handleQueuedEvents();

/** The wake-up, posted to the framework's message queue rather than made readable on a
    descriptor of its own. The framework's loop gathers the callbacks of the descriptors it found
    ready into one list, which a modal loop started from one of those callbacks (a dialog opened
    by a key) gathers into again: with a third descriptor that list could grow inside the nested
    loop and be freed under the loop that started it. One object, posted again for each batch. */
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
        wakeTheLoop();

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
    as it does when the connection turns readable. */
void handleQueuedEvents()
{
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

    if (wakeMessage == nullptr)
        wakeMessage = new WakeMessage();

    // A message posted to a framework that has since gone was never handled.
    wakePending = false;

    // A framework started again (as tests do) has a display of its own.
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
