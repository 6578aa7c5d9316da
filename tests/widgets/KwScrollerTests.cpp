/*
 * Checks a scroller's movement from two sides: mouse events built by hand with chosen positions
 * and times, and the scroller's own timers, which move the view only while the message loop is
 * pumped. A drag must pass a threshold before the view follows, and its last speed feeds the
 * momentum after release. The decay, smooth position and thumb calculations are also called
 * directly, so their edges are checked without waiting.
 */
#include "WidgetTestSupport.h"

#include "widgets/KwScroller.h"

#include <gtest/gtest.h>

namespace
{
    // The event's own position and time double as its press position and time, so it reports no
    // drag distance; the scroller has to compare it with earlier events.
    juce::MouseEvent eventAt (juce::Component& c, int x, int y, juce::int64 ms)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> p ((float) x, (float) y);
        const auto t = juce::Time (ms);
        return juce::MouseEvent (source, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, t, p, t, 1, false);
    }

    struct Strip
    {
        Strip()
        {
            scroller.setSize (200, 50);
            auto* content = new juce::Component();
            content->setSize (1000, 50);
            // `true` hands the content to the viewport, which deletes it. With 1000 pixels seen
            // through 200, x can run from 0 to 800.
            scroller.setViewedComponent (content, true);
        }
        KwScroller scroller { "strip" };
    };
}

TEST (KwScroller, OneSharedLookAndFeel)
{
    KwScroller a ("a"), b ("b");
    EXPECT_EQ (&a.getLookAndFeel(), &b.getLookAndFeel());
    EXPECT_EQ (&a.getLookAndFeel(), &KwScroller::getSharedLookAndFeel());
}

TEST (KwScroller, DragThresholdAndMomentum)
{
    Strip s;
    auto& sc = s.scroller;
    sc.mouseDown (eventAt (sc, 100, 20, 1000));
    sc.mouseDrag (eventAt (sc, 92, 20, 1010));     // 8 pixels: no move
    EXPECT_EQ (sc.getViewPositionX(), 0);
    EXPECT_FALSE (sc.hasDragMoved());
    // The refused drag moved no reference point: 100 - 91 counts all 9 pixels, and 9 over 1 ms
    // gives the speed 9.0.
    sc.mouseDrag (eventAt (sc, 91, 20, 1010));     // 9 pixels, same time stamp: interval 1 ms
    EXPECT_EQ (sc.getViewPositionX(), 9);
    EXPECT_FLOAT_EQ (sc.getScrollSpeed(), 9.0f);
    sc.mouseUp (eventAt (sc, 91, 20, 1010));
    EXPECT_TRUE (sc.isTimerRunning (KwScroller::momentumTimer));
    WidgetTest::pumpUntil ([&] { return sc.getViewPositionX() > 9; });
    EXPECT_GT (sc.getViewPositionX(), 9);

    EXPECT_FLOAT_EQ (KwScroller::decayedSpeed (1.0f), 0.93f);
    // A plain factor of 0.93 would give 0.0465, so slow speeds fall faster, and 0.004 drops to
    // exactly zero, which lets the momentum end.
    EXPECT_FLOAT_EQ (KwScroller::decayedSpeed (0.05f), 0.045f);
    EXPECT_FLOAT_EQ (KwScroller::decayedSpeed (0.004f), 0.0f);
}

TEST (KwScroller, SmoothScrollLandsOnTargetOrRefuses)
{
    Strip s;
    auto& sc = s.scroller;
    EXPECT_FALSE (sc.smoothScrollTo ({ 0, 0 }));
    EXPECT_FALSE (sc.smoothScrollTo ({ -50, 0 }));   // clamps to where it is
    ASSERT_TRUE (sc.smoothScrollTo ({ 300, 0 }));
    EXPECT_EQ (sc.smoothPositionAt (0).x, 0);
    // Past the end the position holds at the target, so a late timer tick cannot overshoot 300.
    EXPECT_EQ (sc.smoothPositionAt (400).x, 300);
    EXPECT_EQ (sc.smoothPositionAt (9999).x, 300);
    WidgetTest::pumpUntil ([&] { return ! sc.isTimerRunning (KwScroller::smoothTimer); });
    EXPECT_EQ (sc.getViewPositionX(), 300);
    EXPECT_FALSE (sc.isTimerRunning (KwScroller::smoothTimer));
}

TEST (KwScroller, ThumbIndent)
{
    EXPECT_EQ (KwScrollerLookAndFeel::thumbIndent (10, 300), 1);
    EXPECT_EQ (KwScrollerLookAndFeel::thumbIndent (15, 300), 1);
    EXPECT_EQ (KwScrollerLookAndFeel::thumbIndent (16, 300), 2);
}
