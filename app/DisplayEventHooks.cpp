#include "app/DisplayEventHooks.h"

#include "app/RepaintPacer.h"
#include "frameworkinternals/gui/WindowSystemInternals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace
{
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

/** Xlib has queued an event (the display locked). */
void eventQueued (bool exposes)
{
    if (exposes)
        exposureQueued = true;

    wakeTheLoop();
}

/** The wake-up, on the message thread: the framework's display callback sends what the program
    asked of the display, then reads and handles what Xlib holds (and whatever more has arrived),
    as it does when the connection turns readable; areas it exposed are painted at the repaint
    pacer's next tick. */
void handleQueuedEvents()
{
    wakePending = false;

    // Once the framework has closed its display there is nothing left to hand over.
    if (! FrameworkInternals::hasDisplay())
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
    if (! FrameworkInternals::hasDisplay())
        return false;

    if (wakeMessage == nullptr)
        wakeMessage = new WakeMessage();

    // A message posted to a framework that has since gone was never handled.
    wakePending = false;
    exposureQueued = false;

    return FrameworkInternals::hookDisplayTraffic (eventQueued, wakeTheLoop);
}
