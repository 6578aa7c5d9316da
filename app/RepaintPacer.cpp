#include "app/RepaintPacer.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's X11 window system says which windows still wait for the display to finish a
// paint; its header needs Xlib's types first. Their macros stay in this file (it is never
// compiled in a batch).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef KeyPress
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

#include <utility>

namespace
{
RepaintPacer* livePacer = nullptr;

/** Put on a window's component: the framework tells it of every repaint asked of the window or
    of anything inside it, before it hands the area on to the window. It keeps no picture. */
class RepaintWatch : public juce::CachedComponentImage
{
public:
    explicit RepaintWatch (juce::Component& watched) : component (watched) {}

    /** Only called should the window become a child of another component: it paints as one. */
    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }

    bool invalidateAll() override
    {
        RepaintPacer::wake();
        return true;
    }

    bool invalidate (const juce::Rectangle<int>&) override
    {
        RepaintPacer::wake();
        return true;
    }

    void releaseResources() override {}

private:
    juce::Component& component;
};

/** The rate below zero that a window takes for "no timer of its own". */
constexpr double noRate = -1.0;
}

RepaintPacer::RepaintPacer()
{
    jassert (livePacer == nullptr);
    livePacer = this;
    setDisplayRates (true);
    watchDesktopWindows();
}

RepaintPacer::~RepaintPacer()
{
    setDisplayRates (false);

    if (livePacer == this)
        livePacer = nullptr;
}

void RepaintPacer::wake()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (livePacer == nullptr)
        return;

    livePacer->repaintAsked = true;

    if (! livePacer->isTimerRunning())
        livePacer->startTimerHz (livePacer->ticksPerSecond);
}

void RepaintPacer::setDisplayRates (bool keepNone)
{
    // The displays' list is the framework's; the rate is the one field changed, and only the
    // windows' repaint timers read it.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).displays;

    if (! keepNone)
    {
        for (int i = 0; i < displays.size(); ++i)
            if (auto& rate = displays.getReference (i).verticalFrequencyHz; rate == noRate)
                rate = i < (int) displayRates.size() ? displayRates[(size_t) i] : std::nullopt;

        return;
    }

    // A list read afresh (the displays changed) has its rates again: they are kept and replaced.
    displayRates.resize ((size_t) displays.size());

    for (int i = 0; i < displays.size(); ++i)
    {
        auto& rate = displays.getReference (i).verticalFrequencyHz;

        if (rate == noRate)
            continue;

        displayRates[(size_t) i] = rate;

        // The pacer ticks at the display's rate, at 100 Hz where it reports none, as the
        // framework's windows do.
        if (i == 0)
            ticksPerSecond = rate.has_value() && *rate >= 1.0 ? juce::roundToInt (*rate) : 100;

        rate = noRate;
    }
}

void RepaintPacer::watchDesktopWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    windowWithoutWatch = false;

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        auto* image = window->getCachedComponentImage();

        if (image == nullptr)
            window->setCachedComponentImage (new RepaintWatch (*window));
        else if (dynamic_cast<RepaintWatch*> (image) == nullptr)
            windowWithoutWatch = true;   // a picture of its own: its repaints go unseen
    }
}

void RepaintPacer::timerCallback()
{
    // Windows that came since the last tick (a menu, a dialog) have made the display send
    // events, which woke the pacer: they are watched from now on.
    watchDesktopWindows();
    setDisplayRates (true);
    repaintAsked = false;

    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    bool waiting = false;

    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
    {
        if (i >= juce::ComponentPeer::getNumPeers())
            continue;

        auto* peer = juce::ComponentPeer::getPeer (i);

        if (windowSystem == nullptr)
        {
            peer->performAnyPendingRepaintsNow();
            continue;
        }

        // As the framework's own timer does: the display's answers to earlier paints are taken
        // from Xlib's queue, which also sends the requests still in Xlib's buffer (the framework
        // sends a paint without flushing). A window whose last paint the display has not
        // finished is painted at a later tick.
        const auto window = (::Window) peer->getNativeHandle();
        windowSystem->processPendingPaintsForWindow (window);

        if (windowSystem->getNumPaintsPendingForWindow (window) == 0)
            peer->performAnyPendingRepaintsNow();

        if (windowSystem->getNumPaintsPendingForWindow (window) > 0)
            waiting = true;
    }

    // A paint that asked for another (an animation) keeps the ticks going, as does a window
    // whose repaints the pacer cannot see.
    if (! waiting && ! repaintAsked && ! windowWithoutWatch)
        stopTimer();
}
