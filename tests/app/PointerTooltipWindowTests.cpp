#include "app/PointerTooltipWindow.h"
#include "DisplayTestSupport.h"
#include "frameworkinternals/gui/WindowSystemInternals.h"

#include <gtest/gtest.h>

namespace
{
using DisplayTooltips = DisplayTest;

/** Notes when the pointer first came onto a component. */
struct PointerArrival : public juce::MouseListener
{
    void mouseEnter (const juce::MouseEvent&) override
    {
        if (at == 0.0)
            at = juce::Time::getMillisecondCounterHiRes();
    }

    double at = 0.0;
};
}

TEST_F (DisplayTooltips, ATipShowsAfterTheSameRestAsInTheFrameworksOwnTooltipWindow)
{
    // A window whose whole content is a button with a tip, shown in front (only the program in
    // front shows tips) away from the pointer.
    CountingWindow window ("Tooltip check");
    juce::TextButton button ("Tipped");
    button.setTooltip ("The button's tip");
    window.content.addAndMakeVisible (button);
    button.setBounds (window.content.getLocalBounds());
    PointerArrival arrival;
    button.addMouseListener (&arrival, false);

    ASSERT_TRUE (runProbe ({ "move", "0", "0" }));
    show (window);
    window.toFront (true);
    ASSERT_TRUE (TestMessageLoop::runUntil ([] { return juce::Process::isForegroundProcess(); }, 30000));

    // The program's tooltips and the framework's, both with the same delay, see the pointer
    // come to rest on the button.
    constexpr int delayMs = 600;
    juce::TooltipWindow frameworkTips (nullptr, delayMs);
    PointerTooltipWindow programTips (delayMs);
    double frameworkShown = 0.0, programShown = 0.0;

    const auto centre = button.getScreenBounds().getCentre();
    ASSERT_TRUE (runProbe ({ "move", juce::String (centre.x), juce::String (centre.y) }));
    ASSERT_TRUE (TestMessageLoop::runUntil ([&]
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (frameworkShown == 0.0 && frameworkTips.isVisible())
            frameworkShown = now;

        if (programShown == 0.0 && programTips.getTipShowing().isNotEmpty())
            programShown = now;

        return frameworkShown > 0.0 && programShown > 0.0;
    }, 30000)) << "framework's tip shown: " << (frameworkShown > 0.0) << ", program's: " << (programShown > 0.0);

    ASSERT_GT (arrival.at, 0.0);
    EXPECT_EQ (programTips.getTipShowing(), "The button's tip");
    // Neither shows before the delay; the framework's looks at the pointer every pollMs, so its
    // tip may come up to two looks later than the program's (with a margin for a loaded machine).
    EXPECT_GE (programShown - arrival.at, delayMs - 5);
    EXPECT_GE (frameworkShown - arrival.at, delayMs - 5);
    EXPECT_GE (frameworkShown - programShown, -150.0);
    EXPECT_LE (frameworkShown - programShown, 2 * FrameworkInternals::TooltipRules::pollMs + 400.0);
}
