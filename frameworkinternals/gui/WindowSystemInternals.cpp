#include "frameworkinternals/gui/WindowSystemInternals.h"
#include "frameworkinternals/base/FrameworkInternals.h"
#include "frameworkinternals/base/WrittenFor.h"

// The framework's X11 window system is declared in a header of its own that needs Xlib's types
// first. Their macros stay in this file (it is never compiled in a batch).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef KeyPress
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

#include <atomic>
#include <cstdint>

#include <dlfcn.h>

namespace FrameworkInternals
{
namespace
{
    /** The rate that a window takes for "no timer". */
    constexpr double noRate = -1.0;

    juce::XWindowSystem* windowSystem()
    {
        return juce::XWindowSystem::getInstanceWithoutCreating();
    }

    /** The framework's connection to its X display, or null (see hasDisplay). */
    ::Display* getDisplay()
    {
        auto* system = windowSystem();
        return system != nullptr ? system->getDisplay() : nullptr;
    }

    /** Calls locked with the framework's lock on its display held: the framework's own calls on
        other threads wait meanwhile. */
    template <typename Locked>
    void withDisplayLocked (Locked&& locked)
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        locked();
    }

    //==============================================================================
    using WireToEvent = Bool (*) (::Display*, XEvent*, xEvent*);
    using AfterFunction = int (*) (::Display*);

    /** Xlib's converters, one per event type (the type's top bit only says the event was sent by
        another client), and the after-function set before the hook. */
    constexpr int eventTypes = 128;
    WireToEvent originalConverters[eventTypes] {};
    AfterFunction earlierAfterFunction = nullptr;

    std::atomic<EventQueuedHook> eventQueuedHook { nullptr };
    std::atomic<RequestMadeHook> requestMadeHook { nullptr };

    /** Xlib's conversion of an event coming off the wire into its queue (the display locked),
        followed by the hook. */
    Bool convertAndTell (::Display* display, XEvent* event, xEvent* wire)
    {
        const auto type = wire->u.u.type & (eventTypes - 1);
        const auto queued = originalConverters[type] (display, event, wire);

        if (queued)
            if (const auto hook = eventQueuedHook.load())
                hook (type == Expose);

        return queued;
    }

    /** Called by Xlib after each call that makes a request. */
    int tellAfterRequest (::Display* display)
    {
        if (const auto hook = requestMadeHook.load())
            hook();

        return earlierAfterFunction != nullptr ? earlierAfterFunction (display) : 0;
    }

    /** The rate the framework's windows tick at for a display's reported rate. */
    int ticksFor (const std::optional<double>& rate)
    {
        const auto hz = juce::roundToInt (rate.value_or (0.0));
        return hz != 0 ? hz : 100;
    }
}

void keepWindowSystemLibrariesLoaded()
{
    for (const auto* name : windowSystemLibraries)
        ::dlopen (name, RTLD_LAZY | RTLD_NODELETE);
}

bool hasDisplay()
{
    return getDisplay() != nullptr;
}

void handleDisplayEvents()
{
    if (auto* display = getDisplay())
        callDescriptorCallback (ConnectionNumber (display));
}

int paintsPendingFor (juce::ComponentPeer& window)
{
    auto* system = windowSystem();
    return system != nullptr ? system->getNumPaintsPendingForWindow ((::Window) window.getNativeHandle()) : 0;
}

void takeFinishedPaints (juce::ComponentPeer& window)
{
    if (auto* system = windowSystem())
        system->processPendingPaintsForWindow ((::Window) window.getNativeHandle());
}

bool markTransientFor (void* window, void* owner)
{
    auto* display = getDisplay();

    if (display == nullptr || window == nullptr)
        return false;

    const auto changeProperty = xlib<decltype (&XChangeProperty)> ("XChangeProperty");
    const auto deleteProperty = xlib<decltype (&XDeleteProperty)> ("XDeleteProperty");
    const auto flush = xlib<decltype (&XFlush)> ("XFlush");

    if (changeProperty == nullptr || deleteProperty == nullptr || flush == nullptr)
        return false;

    const auto windowId = (::Window) reinterpret_cast<std::uintptr_t> (window);
    const auto ownerId = (::Window) reinterpret_cast<std::uintptr_t> (owner);

    withDisplayLocked ([&]
    {
        if (ownerId != 0)
            changeProperty (display, windowId, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*> (&ownerId), 1);
        else
            deleteProperty (display, windowId, XA_WM_TRANSIENT_FOR);

        // Sent now: a window already shown has its mark changed without waiting for the loop.
        flush (display);
    });

    return true;
}

bool readModifierKeys()
{
    auto* display = getDisplay();

    if (display == nullptr)
        return false;

    const auto queryKeymap = xlib<decltype (&XQueryKeymap)> ("XQueryKeymap");
    const auto keycodeOf = xlib<decltype (&XKeysymToKeycode)> ("XKeysymToKeycode");

    if (queryKeymap == nullptr || keycodeOf == nullptr)
        return false;

    struct ModifierKey { KeySym key; int flag; };
    static constexpr ModifierKey modifierKeys[] = {
        { XK_Shift_L, juce::ModifierKeys::shiftModifier }, { XK_Shift_R, juce::ModifierKeys::shiftModifier },
        { XK_Control_L, juce::ModifierKeys::ctrlModifier }, { XK_Control_R, juce::ModifierKeys::ctrlModifier },
        { XK_Alt_L, juce::ModifierKeys::altModifier }, { XK_Alt_R, juce::ModifierKeys::altModifier },
    };

    int held = 0;

    withDisplayLocked ([&]
    {
        char keys[32] {};
        queryKeymap (display, keys);

        for (const auto& modifier : modifierKeys)
            if (const auto code = keycodeOf (display, modifier.key); code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0)
                held |= modifier.flag;
    });

    auto& current = juce::ModifierKeys::currentModifiers;
    current = current.withOnlyMouseButtons().withFlags (held);
    return true;
}

bool hookDisplayTraffic (EventQueuedHook eventQueued, RequestMadeHook requestMade)
{
    auto* display = getDisplay();

    if (display == nullptr)
        return false;

    const auto setConverter = xlib<WireToEvent (*) (::Display*, int, WireToEvent)> ("XESetWireToEvent");
    const auto setAfterFunction = xlib<AfterFunction (*) (::Display*, AfterFunction)> ("XSetAfterFunction");

    if (setConverter == nullptr || setAfterFunction == nullptr)
        return false;

    eventQueuedHook = eventQueued;
    requestMadeHook = requestMade;

    // Types 0 and 1 are errors and replies, never queued as events. The display stays locked
    // while a converter and its original are swapped, so no event is converted in between; a
    // display hooked before keeps its originals.
    withDisplayLocked ([&]
    {
        for (int type = 2; type < eventTypes; ++type)
            if (const auto previous = setConverter (display, type, convertAndTell); previous != convertAndTell)
                originalConverters[type] = previous;

        if (const auto previous = setAfterFunction (display, tellAfterRequest); previous != tellAfterRequest)
            earlierAfterFunction = previous;
    });

    return true;
}

namespace
{
    // Only the windows' rates and a stand-in screen are ever written; only the windows' timers
    // read the rates.
    juce::Array<juce::Displays::Display>& displayList()
    {
        return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).displays;
    }

    /** The screen addStandInScreen listed, while it is. */
    std::optional<juce::Displays::Display> standInScreen;

    bool isSameScreen (const juce::Displays::Display& a, const juce::Displays::Display& b)
    {
        return a.isMain == b.isMain && a.totalArea == b.totalArea && a.userArea == b.userArea
            && a.scale == b.scale && a.dpi == b.dpi;
    }
}

bool addStandInScreen (const juce::Displays::Display& screen)
{
    auto& displays = displayList();

    if (! displays.isEmpty())
        return false;

    displays.add (screen);
    standInScreen = screen;
    return true;
}

void removeStandInScreen()
{
    if (! standInScreen.has_value())
        return;

    // A list the framework filled afresh meanwhile no longer holds it.
    displayList().removeIf ([] (const auto& listed) { return isSameScreen (listed, *standInScreen); });
    standInScreen.reset();
}

void WindowRepaintTimers::turnOff()
{
    auto& displays = displayList();

    // A list read afresh (the displays changed) has its rates again: they are kept and replaced.
    rates.resize ((size_t) displays.size());

    for (int i = 0; i < displays.size(); ++i)
    {
        auto& rate = displays.getReference (i).verticalFrequencyHz;

        if (rate == noRate)
            continue;

        rates[(size_t) i] = rate;

        if (i == 0)
            ticksPerSecond = ticksFor (rate);

        rate = noRate;
    }
}

void WindowRepaintTimers::turnOn()
{
    auto& displays = displayList();

    for (int i = 0; i < displays.size(); ++i)
        if (auto& rate = displays.getReference (i).verticalFrequencyHz; rate == noRate)
            rate = i < (int) rates.size() ? rates[(size_t) i] : std::nullopt;
}

void WindowRepaintTimers::rereadRates()
{
    auto* display = getDisplay();

    if (display == nullptr || juce::ComponentPeer::getNumPeers() == 0)
        return;

    const auto putBack = xlib<decltype (&XPutBackEvent)> ("XPutBackEvent");

    if (putBack == nullptr)
        return;

    // A window reads its bounds, and with them its rate, when its position relative to its
    // parent may have changed (a gravity event); nothing else is done for one whose bounds
    // stayed. The events go to the head of Xlib's queue, which the display callback then empties.
    withDisplayLocked ([&]
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        {
            XEvent event {};
            event.xgravity.type = GravityNotify;
            event.xgravity.send_event = True;
            event.xgravity.display = display;
            event.xgravity.event = (::Window) juce::ComponentPeer::getPeer (i)->getNativeHandle();
            event.xgravity.window = event.xgravity.event;
            putBack (display, &event);
        }
    });

    handleDisplayEvents();
}
}
