#include "frameworkinternals/gui/WindowSystemInternals.h"
#include "frameworkinternals/base/FrameworkInternals.h"
#include "frameworkinternals/base/WrittenFor.h"

// The framework's X11 window system is declared in a header of its own that needs Xlib's types
// first. Their macros stay in this file (it is never compiled in a batch).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef KeyPress
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

#include <dlfcn.h>

namespace FrameworkInternals
{
namespace
{
    /** The rate that a window takes for "no timer". */
    constexpr double noRate = -1.0;

    /** The framework's list of displays: only the rates are ever written, and only the windows'
        timers read them. */
    juce::Array<juce::Displays::Display>& displayList()
    {
        return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).displays;
    }

    juce::XWindowSystem* windowSystem()
    {
        return juce::XWindowSystem::getInstanceWithoutCreating();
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

_XDisplay* getDisplay()
{
    auto* system = windowSystem();
    return system != nullptr ? system->getDisplay() : nullptr;
}

void withDisplayLocked (const std::function<void()>& locked)
{
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    locked();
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

    // Xlib is the framework's to load; the program links none of it.
    auto* library = ::dlopen (windowSystemLibraries[0], RTLD_LAZY | RTLD_NOLOAD);

    if (library == nullptr)
        return;

    using PutBackEvent = int (*) (Display*, XEvent*);
    const auto putBack = reinterpret_cast<PutBackEvent> (::dlsym (library, "XPutBackEvent"));
    ::dlclose (library);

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
