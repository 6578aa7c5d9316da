#include "app/PointerTooltipWindow.h"
#include "DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using DisplayTooltips = DisplayTest;

/** When a tooltip window came up, by the message thread's high-resolution counter. */
struct TipTimes : public juce::ComponentListener
{
    explicit TipTimes (juce::Component& w) : window (w) { window.addComponentListener (this); }
    ~TipTimes() override { window.removeComponentListener (this); }

    void componentVisibilityChanged (juce::Component& c) override
    {
        if (c.isVisible())
            shown.push_back (juce::Time::getMillisecondCounterHiRes());
    }

    /** The first time it came up at or after t, or 0. */
    double shownSince (double t) const
    {
        for (auto time : shown)
            if (time >= t)
                return time;

        return 0.0;
    }

    bool isUp() const { return window.isVisible(); }

    juce::Component& window;
    std::vector<double> shown;
};

/** Two buttons with tips and a gap without one between them, in a window of their own. */
struct TwoTippedButtons
{
    TwoTippedButtons()
    {
        window.content.setSize (420, 160);
        a.setTooltip ("The first button's tip");
        b.setTooltip ("The second button's tip");
        window.content.addAndMakeVisible (a);
        window.content.addAndMakeVisible (b);
        a.setBounds (0, 0, 180, 160);
        b.setBounds (240, 0, 180, 160);
    }

    juce::Point<int> onA (int x) const { return a.getScreenPosition() + juce::Point<int> (x, 80); }
    juce::Point<int> inTheGap() const  { return window.content.getScreenPosition() + juce::Point<int> (210, 80); }
    juce::Point<int> onB() const       { return b.getScreenBounds().getCentre(); }

    CountingWindow window { "Tooltip check" };
    juce::TextButton a { "First" }, b { "Second" };
};

/** The pointer's events as the window's components hear them, alongside the tooltip window. */
struct HeardPointer : public juce::MouseListener
{
    explicit HeardPointer (juce::Component& w) : window (w) { window.addMouseListener (this, true); }
    ~HeardPointer() override { window.removeMouseListener (this); }

    void mouseEnter (const juce::MouseEvent& e) override  { last = e.getScreenPosition(); }
    void mouseMove (const juce::MouseEvent& e) override   { last = e.getScreenPosition(); }
    void mouseUp (const juce::MouseEvent& e) override     { last = e.getScreenPosition(); ++releases; }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }

    juce::Component& window;
    juce::Point<int> last { -1, -1 };
    int releases = 0, wheels = 0;
};

void warpPointer (juce::Point<int> p) { juce::Desktop::setMousePosition (p); }
}

// The program's tooltip window on a clock the test owns, with the pointer moved, pressed and
// turned as a user does. Each step waits until the window has heard the event (a listener beside
// it hears the same dispatch), or until the window has looked at the clock since it was set: so
// "not up yet" is seen at a known time of the window's clock, however slow the machine.
TEST_F (DisplayTooltips, TipsComeAndGoOnTheClockTheWindowIsGiven)
{
    TwoTippedButtons ui;
    ASSERT_TRUE (runProbe ({ "move", "0", "0" }));
    show (ui.window);
    ui.window.toFront (true);
    ASSERT_TRUE (TestMessageLoop::runUntil ([] { return juce::Process::isForegroundProcess(); }, 30000));

    constexpr juce::uint32 delay = 800;
    juce::uint32 now = 1000000;
    int looks = 0;
    PointerTooltipWindow tips ((int) delay, [&] { ++looks; return now; });
    HeardPointer heard (ui.window);

    const auto isUp = [&] { return tips.isVisible(); };
    const auto waitUp = [&] { return TestMessageLoop::runUntil (isUp, 30000); };
    const auto waitDown = [&] { return TestMessageLoop::runUntil ([&] { return ! isUp(); }, 30000); };

    /** Moves the pointer and waits until the window heard it there. */
    const auto moveTo = [&] (juce::Point<int> p)
    {
        warpPointer (p);
        return TestMessageLoop::runUntil ([&] { return heard.last == p; }, 30000);
    };

    /** Sets the clock, and waits until the window, waiting out a rest, has looked at it. */
    const auto lookedAt = [&] (juce::uint32 time)
    {
        now = time;
        const auto before = looks;
        return TestMessageLoop::runUntil ([&] { return looks > before; }, 30000);
    };

    /** Shows that a rest that began at start ends exactly after the delay by the window's clock. */
    const auto expectRestFrom = [&] (juce::uint32 start, const char* what)
    {
        SCOPED_TRACE (what);
        EXPECT_FALSE (isUp());
        ASSERT_TRUE (lookedAt (start + delay - 1));
        EXPECT_FALSE (isUp());
        now = start + delay;
        EXPECT_TRUE (waitUp());
    };

    // A rest on the first button.
    ASSERT_TRUE (moveTo (ui.onA (20)));
    expectRestFrom (now, "a rest");
    EXPECT_EQ (tips.getTipShowing(), "The first button's tip");

    // Off to the gap: the tip goes. Half a second later, a rest starts anew on the button.
    ASSERT_TRUE (moveTo (ui.inTheGap()));
    EXPECT_TRUE (waitDown());
    now += 500;
    ASSERT_TRUE (moveTo (ui.onA (20)));
    expectRestFrom (now, "gone for long");

    // A slow drift, 2 pixels every 40 ms, 38 by the end of the rest: it stays a rest.
    ASSERT_TRUE (moveTo (ui.inTheGap()));
    ASSERT_TRUE (waitDown());
    now += 500;
    const auto driftStart = now;
    ASSERT_TRUE (moveTo (ui.onA (20)));

    for (int step = 1; step < 20; ++step)
    {
        now = driftStart + (juce::uint32) step * 40;
        ASSERT_TRUE (moveTo (ui.onA (20 + 2 * step)));
    }

    expectRestFrom (driftStart, "a slow drift");

    // A quick move of 40 pixels before the rest is over starts it again.
    ASSERT_TRUE (moveTo (ui.inTheGap()));
    ASSERT_TRUE (waitDown());
    now += 500;
    ASSERT_TRUE (moveTo (ui.onA (20)));
    now += delay / 2;
    ASSERT_TRUE (moveTo (ui.onA (60)));
    expectRestFrom (now, "a quick move");

    // Just after a tip went, the next button's tip comes up at once, the clock standing still.
    ASSERT_TRUE (moveTo (ui.inTheGap()));
    ASSERT_TRUE (waitDown());
    now += 499;
    ASSERT_TRUE (moveTo (ui.onB()));
    EXPECT_TRUE (waitUp()) << "just gone";
    EXPECT_EQ (tips.getTipShowing(), "The second button's tip");

    // A press hides the tip and starts the rest again: a small move off the press shows it once
    // the rest since the press is over, not before.
    ASSERT_TRUE (moveTo (ui.onA (20)));
    ASSERT_TRUE (waitUp());
    EXPECT_EQ (tips.getTipShowing(), "The first button's tip");

    const auto click = [&]
    {
        const auto at = heard.last;
        const auto before = heard.releases;
        return runProbe ({ "click", juce::String (at.x), juce::String (at.y) })
            && TestMessageLoop::runUntil ([&] { return heard.releases > before; }, 30000);
    };

    now += 100;
    const auto pressed = now;
    ASSERT_TRUE (click());
    EXPECT_FALSE (isUp()) << "after the press";
    now = pressed + delay - 1;
    ASSERT_TRUE (moveTo (ui.onA (23)));
    EXPECT_FALSE (isUp()) << "moved off the press before the rest since it was over";
    now = pressed + delay;
    EXPECT_TRUE (waitUp()) << "the rest since the press over";

    // No tip comes up while the pointer stays where it pressed, however long; a small move then
    // shows it at once, the rest having run since the press.
    ASSERT_TRUE (click());
    EXPECT_FALSE (isUp());
    now += 10 * delay;
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_FALSE (isUp()) << "resting where it pressed";
    ASSERT_TRUE (moveTo (ui.onA (26)));
    EXPECT_TRUE (isUp()) << "moved off the press long after it";

    // A wheel hides the tip and starts the rest again where the pointer is.
    auto* peer = ui.window.getPeer();
    ASSERT_NE (peer, nullptr);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.25f;
    now += 100;
    const auto turned = now;
    const auto wheelsBefore = heard.wheels;
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (heard.last.toFloat()),
                            juce::Time::currentTimeMillis(), wheel);
    ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return heard.wheels > wheelsBefore; }, 30000));
    EXPECT_FALSE (isUp()) << "after the wheel";
    now = turned + delay - 1;
    ASSERT_TRUE (moveTo (ui.onA (28)));
    EXPECT_FALSE (isUp()) << "moved before the rest since the wheel was over";
    now = turned + delay;
    EXPECT_TRUE (waitUp()) << "the rest since the wheel over";
}

// The program's tooltip window beside the framework's, both with the same delay, on the system's
// clock, the pointer moved as a user moves it (warped on the display: both windows see it as they
// see a real pointer). Both show the same tip after a rest and not before it (a loaded machine
// only makes a tip later), and both hide it when the pointer leaves and at a press.
TEST_F (DisplayTooltips, TipsComeAndGoAsInTheFrameworksOwnTooltipWindow)
{
    TwoTippedButtons ui;
    ASSERT_TRUE (runProbe ({ "move", "0", "0" }));
    show (ui.window);
    ui.window.toFront (true);
    ASSERT_TRUE (TestMessageLoop::runUntil ([] { return juce::Process::isForegroundProcess(); }, 30000));

    constexpr int delayMs = 800;
    juce::TooltipWindow frameworkTips (nullptr, delayMs);
    PointerTooltipWindow programTips (delayMs);
    TipTimes framework (frameworkTips), program (programTips);
    HeardPointer heard (ui.window);

    const auto bothUpSince = [&] (double since)
    {
        return TestMessageLoop::runUntil ([&] { return program.shownSince (since) > 0.0 && framework.shownSince (since) > 0.0; }, 30000);
    };
    const auto bothDown = [&] { return TestMessageLoop::runUntil ([&] { return ! program.isUp() && ! framework.isUp(); }, 30000); };

    for (auto* button : { &ui.a, &ui.b })
    {
        SCOPED_TRACE (button->getButtonText());
        const auto start = juce::Time::getMillisecondCounterHiRes();
        warpPointer (button->getScreenBounds().getCentre());
        ASSERT_TRUE (bothUpSince (start));
        EXPECT_EQ (programTips.getTipShowing(), button->getTooltip());
        EXPECT_GE (program.shownSince (start) - start, delayMs - 5);
        EXPECT_GE (framework.shownSince (start) - start, delayMs - 5);

        warpPointer (ui.inTheGap());
        ASSERT_TRUE (bothDown());
        // Longer than the half second in which another tip would show at once, by both clocks.
        const auto gone = juce::Time::getMillisecondCounterHiRes();
        TestMessageLoop::runUntil ([&] { return juce::Time::getMillisecondCounterHiRes() > gone + 1000; }, 30000);
    }

    const auto start = juce::Time::getMillisecondCounterHiRes();
    warpPointer (ui.onA (20));
    ASSERT_TRUE (bothUpSince (start));
    const auto releasesBefore = heard.releases;
    ASSERT_TRUE (runProbe ({ "click", juce::String (ui.onA (20).x), juce::String (ui.onA (20).y) }));
    ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return heard.releases > releasesBefore; }, 30000));
    EXPECT_TRUE (bothDown()) << "a press hides both tips";
}
