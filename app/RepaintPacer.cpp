#include "app/RepaintPacer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <utility>
#include <vector>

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
        RepaintPacer::repaintAsked (component);
        return true;
    }

    bool invalidate (const juce::Rectangle<int>&) override
    {
        RepaintPacer::repaintAsked (component);
        return true;
    }

    void releaseResources() override {}

private:
    juce::Component& component;
};

/** The back buffers go a little later than the framework lets them go: its clock is the
    approximate one. */
constexpr int releaseAfterMs = (int) FrameworkInternals::WindowRepaintTimers::backBufferKeptMs + 250;

/** The longest a release waits for the windows' ticks (a window whose display reports no rate
    ticks at 100 Hz). */
constexpr int releaseTicksWaitMs = 2000;
}

/** Once no window has been painted for as long as the framework keeps a back buffer, turns the
    windows' own timers on for one tick each (in which the framework lets the buffer go), then
    off again.
*/
class RepaintPacer::BackBufferRelease : private juce::Timer,
                                        private juce::AsyncUpdater
{
public:
    explicit BackBufferRelease (FrameworkInternals::WindowRepaintTimers& timers) : windowTimers (timers) {}

    ~BackBufferRelease() override
    {
        cancelPendingUpdate();
        finish();
    }

    /** A window was painted now: the buffers go once none has been painted for long enough. */
    void painted()
    {
        if (! releasing)
            startTimer (releaseAfterMs);
    }

private:
    /** Hears a window's tick, which comes before the framework looks at the window's buffer. */
    struct FirstTick : public juce::ComponentPeer::VBlankListener
    {
        FirstTick (BackBufferRelease& r, juce::ComponentPeer& p) : release (r), peer (&p) { peer->addVBlankListener (this); }

        void onVBlank() override
        {
            ticked = true;
            release.tickHeard();
        }

        bool isDone() const { return ticked || ! juce::ComponentPeer::isValidPeer (peer); }

        void detach()
        {
            if (juce::ComponentPeer::isValidPeer (peer))
                peer->removeVBlankListener (this);
        }

        BackBufferRelease& release;
        juce::ComponentPeer* peer;
        bool ticked = false;
    };

    void timerCallback() override
    {
        // At the end of the wait for the ticks, a window that did not tick keeps its buffer.
        if (releasing)
            finish();
        else
            begin();
    }

    void begin()
    {
        releasing = true;

        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            ticks.push_back (std::make_unique<FirstTick> (*this, *juce::ComponentPeer::getPeer (i)));

        windowTimers.turnOn();
        FrameworkInternals::WindowRepaintTimers::rereadRates();
        startTimer (releaseTicksWaitMs);
    }

    void tickHeard()
    {
        // The release ends once the last window's tick, the buffer's release in it, is through.
        if (std::all_of (ticks.begin(), ticks.end(), [] (const auto& tick) { return tick->isDone(); }))
            triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override { finish(); }

    void finish()
    {
        if (! releasing)
            return;

        releasing = false;
        stopTimer();

        for (auto& tick : ticks)
            tick->detach();

        ticks.clear();
        windowTimers.turnOff();
        FrameworkInternals::WindowRepaintTimers::rereadRates();
    }

    FrameworkInternals::WindowRepaintTimers& windowTimers;
    std::vector<std::unique_ptr<FirstTick>> ticks;
    bool releasing = false;
};

RepaintPacer::RepaintPacer()
{
    jassert (livePacer == nullptr);
    livePacer = this;
    windowTimers.turnOff();
    backBufferRelease = std::make_unique<BackBufferRelease> (windowTimers);
    watchDesktopWindows();
}

RepaintPacer::~RepaintPacer()
{
    backBufferRelease.reset();
    windowTimers.turnOn();

    if (livePacer == this)
        livePacer = nullptr;
}

void RepaintPacer::repaintAsked (juce::Component& window)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (livePacer == nullptr)
        return;

    if (! livePacer->windowsAsked.contains (&window))
        livePacer->windowsAsked.add (&window);

    livePacer->startTicks();
}

void RepaintPacer::windowsExposed()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (livePacer == nullptr)
        return;

    livePacer->allWindowsAsked = true;
    livePacer->startTicks();
}

void RepaintPacer::startTicks()
{
    if (! isTimerRunning())
        startTimerHz (windowTimers.getTicksPerSecond());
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
    // Windows that came since the last tick (a menu, a dialog) were shown, which the display
    // answers with exposures: they are watched from now on.
    watchDesktopWindows();
    // A list of displays read afresh (the displays changed) has its rates again.
    windowTimers.turnOff();

    // What was asked for until now is painted in this tick, or waits for the next.
    auto asked = std::exchange (windowsAsked, {});
    const bool all = std::exchange (allWindowsAsked, false) || windowWithoutWatch;
    bool waiting = false, painted = false;

    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
    {
        if (i >= juce::ComponentPeer::getNumPeers())
            continue;

        auto& peer = *juce::ComponentPeer::getPeer (i);
        auto* window = &peer.getComponent();

        // As the framework's own timer does: the display's answers to earlier paints are taken
        // from Xlib's queue, which also sends the requests still in Xlib's buffer (the framework
        // sends a paint without flushing). A window whose last paint the display has not
        // finished is painted at a later tick.
        FrameworkInternals::takeFinishedPaints (peer);

        // Only a window with something to paint is painted: a paint counts as a use of its back
        // buffer, which then stays.
        if (all || asked.contains (window))
        {
            if (FrameworkInternals::paintsPendingFor (peer) == 0)
            {
                peer.performAnyPendingRepaintsNow();
                painted = true;
            }
            else if (! windowsAsked.contains (window))
            {
                windowsAsked.add (window);
            }
        }

        if (FrameworkInternals::paintsPendingFor (peer) > 0)
            waiting = true;
    }

    if (painted)
        backBufferRelease->painted();

    // A paint that asked for another (an animation) keeps the ticks going, as does a window
    // whose repaints the pacer cannot see or one that waits for the display.
    if (! waiting && windowsAsked.isEmpty() && ! allWindowsAsked && ! windowWithoutWatch)
        stopTimer();
}
