#include "dormant/panels/widgets/CircleTabsGeometry.h"
#include "dormant/panels/widgets/HorizontalCallOutGeometry.h"
#include "dormant/tools/widgets/KwComboBox.h"
#include "dormant/panels/widgets/OffsetDialGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
}

TEST (OffsetDialGeometry, KnobSizeCentreAndRadius)
{
    EXPECT_FLOAT_EQ (OffsetDialGeometry::knobSize (40.0f, 1.0f), 20.0f);
    EXPECT_FLOAT_EQ (OffsetDialGeometry::knobSize (40.0f, 1.5f), 30.0f);
    EXPECT_FLOAT_EQ (OffsetDialGeometry::knobSize (0.0f, 1.0f), 0.0f);          // no picture: a point
    EXPECT_FLOAT_EQ (OffsetDialGeometry::knobSize (40.0f, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ (OffsetDialGeometry::knobSize (40.0f, std::nanf ("")), 0.0f);

    const auto centre = OffsetDialGeometry::knobCentre (7.0f, 3.0f, 20.0f);
    EXPECT_FLOAT_EQ (centre.x, 17.0f);
    EXPECT_FLOAT_EQ (centre.y, 13.0f);

    EXPECT_FLOAT_EQ (OffsetDialGeometry::radius (100.0f, 20.0f), 40.0f);
    EXPECT_FLOAT_EQ (OffsetDialGeometry::radius (100.0f, 0.0f), 50.0f);
    EXPECT_FLOAT_EQ (OffsetDialGeometry::radius (100.0f, 100.0f), 0.0f);        // knob as wide as the dial
    EXPECT_FLOAT_EQ (OffsetDialGeometry::radius (100.0f, 140.0f), 0.0f);
    EXPECT_FLOAT_EQ (OffsetDialGeometry::distanceOf ({ 80.0f, 50.0f }, { 50.0f, 50.0f }, 0.0f), 0.0f);
}

TEST (OffsetDialGeometry, DegreesFloorThenWrap)
{
    struct Case { float angle; int degrees; const char* what; };
    const Case cases[] = {
        { -pi / 2.0f, 0, "up" },
        { 0.0f, 90, "right" },
        { pi / 2.0f, 180, "down" },
        { pi, 270, "left" },
        { -pi, 270, "left from below the axis" },
        { -3.0f * pi / 4.0f, 315, "up-left (truncation toward zero read 316)" },
        { -pi / 4.0f, 45, "up-right" },
        { -pi / 2.0f - 0.001f, 0, "just left of up rounds to 0" },
        { -pi / 2.0f - 0.01f, 359, "a little left of up" },
        { std::nanf (""), 0, "no angle" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (OffsetDialGeometry::degreesOf (c.angle), c.degrees) << c.what;
}

TEST (OffsetDialGeometry, KnobPlacement)
{
    const juce::Point<float> centre (50.0f, 50.0f);
    const float r = 40.0f;

    // Inside, outside angle-only mode: under the pointer.
    EXPECT_EQ (OffsetDialGeometry::placeKnobCentre ({ 60.0f, 50.0f }, centre, r, false, 0.0f), juce::Point<float> (60.0f, 50.0f));
    // Outside the circle: onto it in the pointer's direction.
    const auto outside = OffsetDialGeometry::placeKnobCentre ({ 50.0f, 200.0f }, centre, r, false, 0.0f);
    EXPECT_FLOAT_EQ (outside.x, 50.0f);
    EXPECT_FLOAT_EQ (outside.y, 90.0f);
    // Angle-only: always on the circle.
    const auto onCircle = OffsetDialGeometry::placeKnobCentre ({ 60.0f, 50.0f }, centre, r, true, 0.0f);
    EXPECT_FLOAT_EQ (onCircle.x, 90.0f);
    EXPECT_FLOAT_EQ (onCircle.y, 50.0f);
    // The exact centre in angle-only mode keeps the previous angle (no NaN).
    const auto kept = OffsetDialGeometry::placeKnobCentre (centre, centre, r, true, -pi / 2.0f);
    EXPECT_TRUE (std::isfinite (kept.x) && std::isfinite (kept.y));
    EXPECT_NEAR (kept.x, 50.0f, 1e-4f);
    EXPECT_NEAR (kept.y, 10.0f, 1e-4f);
    // No room to move: the knob stays on the centre.
    EXPECT_EQ (OffsetDialGeometry::placeKnobCentre ({ 90.0f, 10.0f }, centre, 0.0f, true, 1.0f), centre);

    const auto fromAngle = OffsetDialGeometry::centreForAngle (centre, r, pi, 0.5f, false);
    EXPECT_NEAR (fromAngle.x, 30.0f, 1e-4f);
    EXPECT_NEAR (fromAngle.y, 50.0f, 1e-4f);
    const auto bad = OffsetDialGeometry::centreForAngle (centre, r, std::nanf (""), 1.0f, true);
    EXPECT_FLOAT_EQ (bad.x, 90.0f);
}

TEST (OffsetDialGeometry, BubbleSize)
{
    EXPECT_EQ (OffsetDialGeometry::bubbleContentSize (25.4f, 15.0f), juce::Point<int> (43, 24));
    EXPECT_EQ (OffsetDialGeometry::bubbleContentSize (25.5f, 15.0f), juce::Point<int> (44, 24));
}

TEST (HorizontalCallOutGeometry, BrushDisc)
{
    EXPECT_FLOAT_EQ (brushDiscDiameter (50, 2.0f), 88.0f);
    EXPECT_FLOAT_EQ (brushDiscDiameter (50, 0.5f), 20.5f);
    EXPECT_FLOAT_EQ (brushDiscDiameter (1, 1.0f), -1.1f);   // not above 0: no disc
    EXPECT_LE (brushDiscDiameter (0, 4.0f), 0.0f);
}

TEST (HorizontalCallOutGeometry, RightUnlessNearTheRightEdge)
{
    const juce::Rectangle<int> available (0, 0, 800, 600);
    struct Case { juce::Rectangle<int> slider; bool onRight; juce::Rectangle<int> box; const char* what; };
    const Case cases[] = {
        // Right of the slider: the border overlaps it, centred on its middle.
        { { 100, 200, 200, 34 }, true, { 280, 122, 190, 190 }, "middle" },
        // Near the right edge the right line misses the area: the left side is taken.
        { { 560, 200, 200, 34 }, false, { 390, 122, 190, 190 }, "near the right edge" },
        // Near the top the box slides down to stay inside.
        { { 100, 60, 200, 20 }, true, { 280, 0, 190, 190 }, "near the top" },
        // Both sides fit equally: the right side wins the tie.
        { { 305, 200, 190, 34 }, true, { 475, 122, 190, 190 }, "tie" },
    };
    for (const auto& c : cases)
    {
        const auto placed = placeHorizontalCallOut ({ 150, 150 }, 20, 0.0f, c.slider, available);
        EXPECT_EQ (placed.onRight, c.onRight) << c.what;
        EXPECT_EQ (placed.bounds, c.box) << c.what;
        EXPECT_EQ (placed.targetPoint.x, c.onRight ? c.slider.getRight() : c.slider.getX()) << c.what;
        EXPECT_TRUE (available.contains (placed.bounds)) << c.what;
    }
}

TEST (CircleTabsGeometry, HolderAndDots)
{
    const juce::Point<int> normal (16, 16), active (20, 20);
    const auto four = layoutCircleTabs (normal, active, 4);
    EXPECT_EQ (four.holderSize, juce::Point<int> ((10 + 5) * 4, 8 + 3));
    ASSERT_EQ (four.dots.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (four.dots[(size_t) i], juce::Rectangle<int> (15 * i, 0, 10, 10));

    const auto none = layoutCircleTabs (normal, active, 0);
    EXPECT_EQ (none.holderSize.x, 0);
    EXPECT_TRUE (none.dots.empty());
    EXPECT_TRUE (layoutCircleTabs (normal, active, -3).dots.empty());
}

TEST (ComboPopupHost, BandBesideTheBoxHoldsAtMostTheLimit)
{
    const juce::Rectangle<int> top (0, 0, 800, 600);
    const int border = 2, limit = 250;
    struct Case { juce::Rectangle<int> box; juce::Rectangle<int> band; const char* what; };
    const Case cases[] = {
        { { 100, 50, 240, 26 }, { 0, 74, 800, 278 }, "room below" },
        { { 100, 500, 240, 26 }, { 0, 224, 800, 278 }, "room above only" },
        { { 100, 250, 240, 26 }, { 0, 274, 800, 278 }, "room on both sides: below" },
        { { 100, 10, 240, 26 }, { 0, 34, 800, 278 }, "near the top" },
    };
    for (const auto& c : cases)
    {
        const auto band = comboPopupHostArea (c.box, top, border, limit);
        EXPECT_EQ (band, c.band) << c.what;
        // The menu's parent area (band less the border) starts at the box's edge and keeps 24
        // pixels free: what remains for the menu is the limit.
        EXPECT_EQ (band.getHeight() - 2 * border - 24, limit) << c.what;
    }

    // A short window: the band stops at its edge.
    const auto shortBand = comboPopupHostArea ({ 10, 40, 100, 20 }, { 0, 0, 300, 150 }, border, limit);
    EXPECT_EQ (shortBand, juce::Rectangle<int> (0, 58, 300, 92));
}
