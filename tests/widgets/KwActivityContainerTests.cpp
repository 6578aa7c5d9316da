/*
 * Checks the layout and text of a fresh activity box, then the turning of its wheel. The wheel's
 * timer callback is called by hand, so each step can be compared with an exact rotation without
 * running the message loop.
 */
#include "WidgetTestSupport.h"

#include "widgets/KwActivityContainer.h"

#include <gtest/gtest.h>

TEST (KwActivityContainer, FreshBoxIsHalfItsBackgroundWithNoTextAndTheWheelAtRest)
{
    KwActivityContainer box;
    EXPECT_EQ (box.getName(), juce::String());
    EXPECT_EQ (box.getWidth(), 236);
    EXPECT_EQ (box.getHeight(), 169);
    EXPECT_EQ (box.getText(), juce::String());
    EXPECT_FALSE (box.getIndicator().isSpinning());
    EXPECT_TRUE (box.getIndicator().getTransform().isIdentity());
    EXPECT_EQ (box.getIndicator().getBounds(), juce::Rectangle<int> (65, 15, 100, 100));

    bool foundLabel = false;
    for (auto* child : box.getChildren())
        if (child->getName() == "KwActivityContainerTitleLabel")
        {
            foundLabel = true;
            EXPECT_EQ (child->getBounds().getCentre(), juce::Point<int> (118, 135));
            // The label is wider than the box: 300 around the centre x of 118 runs from -32 to
            // 268.
            EXPECT_EQ (child->getWidth(), 300);
        }
    EXPECT_TRUE (foundLabel);

    box.setText ("Saving...");
    EXPECT_EQ (box.getText(), "Saving...");
    WidgetTest::writeSnapshot (box.createComponentSnapshot (box.getLocalBounds(), false), "activity-container.png");
}

TEST (ActivityIndicator, EachTickTurnsASixteenthAndTheAlternateWheelStaysStill)
{
    KwActivityContainer box;
    auto& wheel = box.getIndicator();
    wheel.start();
    EXPECT_TRUE (wheel.isSpinning());

    // A component's transform works in its parent's coordinates, so the wheel's centre includes
    // its position in the box.
    const float cx = 65.0f + 50.0f, cy = 15.0f + 50.0f;

    // The first tick gives angle 0 and each later one adds 2 pi / 16. Eighteen ticks cover the
    // wrap: tick 17 is back at 0 and tick 18 at one step.
    for (int k = 1; k <= 18; ++k)
    {
        wheel.timerCallback();
        const auto expected = juce::AffineTransform::rotation ((float) ((k - 1) % 16) * 0.3926991f, cx, cy);
        const auto actual = wheel.getTransform();
        EXPECT_NEAR (actual.mat00, expected.mat00, 1e-5) << k;
        EXPECT_NEAR (actual.mat01, expected.mat01, 1e-5) << k;
        EXPECT_NEAR (actual.mat02, expected.mat02, 1e-3) << k;
    }

    const auto before = wheel.getTransform();
    wheel.setShowAlternate (true);
    wheel.timerCallback();
    EXPECT_EQ (wheel.getTransform(), before);

    wheel.stop();
    EXPECT_FALSE (wheel.isSpinning());
}
