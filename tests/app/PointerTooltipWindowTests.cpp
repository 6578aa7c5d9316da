#include "app/PointerTooltipWindow.h"
#include "DisplayTestSupport.h"
#include "frameworkinternals/gui/WindowSystemInternals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using DisplayTooltips = DisplayTest;
namespace TipRules = FrameworkInternals::TooltipRules;

double clockMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** When a tooltip window came up and went down. */
struct TipTimes : public juce::ComponentListener
{
    explicit TipTimes (juce::Component& w) : window (w) { window.addComponentListener (this); }
    ~TipTimes() override { window.removeComponentListener (this); }

    void componentVisibilityChanged (juce::Component& c) override { (c.isVisible() ? shown : hidden).push_back (clockMs()); }

    /** The first time it came up at or after t, or 0. */
    double shownSince (double t) const
    {
        for (auto time : shown)
            if (time >= t)
                return time;

        return 0.0;
    }

    bool isUp() const { return window.isVisible(); }
    double lastHidden() const { return hidden.empty() ? 0.0 : hidden.back(); }

    juce::Component& window;
    std::vector<double> shown, hidden;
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

void warpPointer (juce::Point<int> p) { juce::Desktop::setMousePosition (p); }
}

// The program's tooltips beside the framework's, both with the same delay, and the pointer moved as
// a user moves it (warped on the display: both windows see it as they see a real pointer). The
// framework looks at the pointer every poll, so its tip may come up to two looks after the
// program's; each bound allows a loaded machine `late` more, and stays below the delay, so a tip
// shown at once is never mistaken for one shown after a rest.
TEST_F (DisplayTooltips, TipsComeAndGoAsInTheFrameworksOwnTooltipWindow)
{
    TwoTippedButtons ui;
    ASSERT_TRUE (runProbe ({ "move", "0", "0" }));
    show (ui.window);
    ui.window.toFront (true);
    ASSERT_TRUE (TestMessageLoop::runUntil ([] { return juce::Process::isForegroundProcess(); }, 30000));

    constexpr int delayMs = 800;
    constexpr double late = 250.0, twoLooks = 2.0 * TipRules::pollMs;
    static_assert (twoLooks + late < delayMs);

    juce::TooltipWindow frameworkTips (nullptr, delayMs);
    PointerTooltipWindow programTips (delayMs);
    TipTimes framework (frameworkTips), program (programTips);

    const auto bothUp = [&] (double since) { return program.shownSince (since) > 0.0 && framework.shownSince (since) > 0.0; };
    const auto waitBothUp = [&] (double since) { return TestMessageLoop::runUntil ([&] { return bothUp (since); }, 30000); };

    /** Leaves the buttons for the gap, and waits until both tips went longer ago than the half
        second in which another one would show at once. */
    const auto leaveForLong = [&]
    {
        warpPointer (ui.inTheGap());
        ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return ! program.isUp() && ! framework.isUp(); }, 30000));
        const auto gone = juce::jmax (program.lastHidden(), framework.lastHidden());
        TestMessageLoop::runUntil ([&] { return clockMs() > gone + TipRules::justGoneMs + twoLooks; }, 30000);
    };

    /** A tip shown after a rest that began at start. */
    const auto expectRestFrom = [&] (double start, const char* what)
    {
        SCOPED_TRACE (what);
        const auto p = program.shownSince (start) - start, f = framework.shownSince (start) - start;
        EXPECT_GE (p, delayMs - 5);
        EXPECT_LE (p, delayMs + late);
        EXPECT_GE (f, delayMs - 5);
        EXPECT_LE (f, delayMs + twoLooks + late);
    };

    /** A tip shown at once, without a rest, after what happened at start. */
    const auto expectAtOnce = [&] (double start, const char* what)
    {
        SCOPED_TRACE (what);
        EXPECT_LE (program.shownSince (start) - start, late);
        EXPECT_LE (framework.shownSince (start) - start, twoLooks + late);
    };

    // A rest on the first button.
    auto start = clockMs();
    warpPointer (ui.onA (20));
    ASSERT_TRUE (waitBothUp (start));
    EXPECT_EQ (programTips.getTipShowing(), "The first button's tip");
    expectRestFrom (start, "a rest");
    EXPECT_LE (framework.shownSince (start) - program.shownSince (start), twoLooks + late);
    EXPECT_GE (framework.shownSince (start) - program.shownSince (start), -late);

    // A slow drift, 25 pixels a second: 3 between two looks, 20 by the end of the rest. Both
    // count it as a rest, and the tips come up while the pointer still moves.
    leaveForLong();
    start = clockMs();
    warpPointer (ui.onA (20));
    TestMessageLoop::runUntil ([&]
    {
        warpPointer (ui.onA (20 + (int) ((clockMs() - start) / 40.0)));
        return bothUp (start) || clockMs() > start + delayMs + twoLooks + late;
    }, 30000);
    ASSERT_TRUE (bothUp (start)) << "the program's tip: " << (program.shownSince (start) > 0.0)
                                 << ", the framework's: " << (framework.shownSince (start) > 0.0);
    expectRestFrom (start, "a slow drift");

    // A quick move of 40 pixels before the rest is over starts it again.
    leaveForLong();
    const auto arrived = clockMs();
    warpPointer (ui.onA (20));
    TestMessageLoop::runUntil ([&] { return clockMs() > arrived + delayMs / 2; }, 30000);
    EXPECT_EQ (program.shownSince (arrived) + framework.shownSince (arrived), 0.0);
    start = clockMs();
    warpPointer (ui.onA (60));
    ASSERT_TRUE (waitBothUp (start));
    expectRestFrom (start, "a quick move");

    // Just after a tip went, the next button's tip comes up at once; once that half second is
    // over, after a rest.
    warpPointer (ui.inTheGap());
    ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return ! program.isUp() && ! framework.isUp(); }, 30000));
    start = clockMs();
    warpPointer (ui.onB());
    ASSERT_TRUE (waitBothUp (start));
    EXPECT_EQ (programTips.getTipShowing(), "The second button's tip");
    expectAtOnce (start, "just gone");

    leaveForLong();
    start = clockMs();
    warpPointer (ui.onA (20));
    ASSERT_TRUE (waitBothUp (start));
    expectRestFrom (start, "gone for long");

    // A press hides the tip, and none comes up while the pointer stays where it pressed, however
    // long; a small move then shows it at once, the rest having run since the press.
    const auto pressed = clockMs();
    ASSERT_TRUE (runProbe ({ "click", juce::String (ui.onA (20).x), juce::String (ui.onA (20).y) }));
    const auto released = clockMs();
    ASSERT_TRUE (TestMessageLoop::runUntil ([&] { return ! program.isUp() && ! framework.isUp(); }, 30000));
    TestMessageLoop::runUntil ([&] { return clockMs() > released + delayMs + twoLooks + late; }, 30000);
    EXPECT_EQ (program.shownSince (pressed), 0.0);
    EXPECT_EQ (framework.shownSince (pressed), 0.0);

    start = clockMs();
    warpPointer (ui.onA (23));
    ASSERT_TRUE (waitBothUp (start));
    expectAtOnce (start, "moved off the press");
}
