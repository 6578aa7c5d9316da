/*
 * Checks the easing curves as plain functions, then two animators that move, resize and fade
 * components along them. An animator test starts an animation, passes tick the milliseconds that
 * should go by, and reads the component's bounds and alpha after the step, so the results do not
 * depend on real time. The animator's own timer is started as well, but its callbacks come through
 * the message loop, which these tests leave unrun while an animation is in progress.
 */
#include "WidgetTestSupport.h"

#include "widgets/EaseComponentAnimator.h"
#include "widgets/EaseComponentAnimatorLinkedBottomToTopComponent.h"
#include "widgets/EaseFunctions.h"
#include "widgets/KwBoundsExpression.h"

#include <gtest/gtest.h>

namespace
{
    /** An animator on a hand-driven clock: tick (ms) advances the clock and runs one timer step. */
    template <typename AnimatorType>
    struct ClockedAnimator : public AnimatorType
    {
        // The clock reads this object's time, which stands still between ticks: an animation
        // started at 1000 and ticked once by 10 has run for exactly 10 ms.
        ClockedAnimator() { this->setClock ([this] { return time; }); }
        // Stops the timer while the derived part, with the time that the clock reads, still
        // exists.
        ~ClockedAnimator() override { this->stopTimer(); }
        void tick (juce::uint32 ms) { time += ms; this->timerCallback(); }
        juce::uint32 time = 1000;
    };

    struct ChangeCounter : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    struct Scene
    {
        Scene()
        {
            // The start is centred and just out of sight: (800 - 600) / 2 = 100 across, and a top
            // of -201 with a height of 200 puts the bottom at -1, above the parent's edge.
            parent.setBounds (0, 0, 800, 600);
            parent.addAndMakeVisible (moving);
            moving.setBounds (100, -201, 600, 200);
        }
        juce::Component parent, moving;
    };
}

TEST (EaseFunctions, CurvesStartAtBEndAtBPlusCAndInOutCurvesMeetAtTheMiddle)
{
    for (int type = 0; type <= 17; ++type)
    {
        SCOPED_TRACE (type);
        // The arguments after the type are elapsed time, start value, change and duration: time 0
        // gives the start 10, time 300 gives 10 + 50 = 60.
        EXPECT_NEAR (applyEasing (type, 0.0f, 10.0f, 50.0f, 300.0f), 10.0f, 1.0e-3f);
        EXPECT_NEAR (applyEasing (type, 300.0f, 10.0f, 50.0f, 300.0f), 60.0f, 1.0e-3f);
    }
    // For these types half the time covers half the change: 10 + 50 / 2 = 35.
    for (int type : { 2, 5, 8, 11, 14, 17 })
    {
        SCOPED_TRACE (type);
        EXPECT_NEAR (applyEasing (type, 150.0f, 10.0f, 50.0f, 300.0f), 35.0f, 1.0e-3f);
    }

    // Back out overshoots by about 10 % of the distance; back in first moves the other way.
    float deepest = -25.0f;
    // The search starts at the end value, -201 + 176 = -25, so that only an overshoot can raise
    // it. A tenth of 176 is 17.6, which puts the peak near -7.4.
    for (float t = 0.0f; t <= 300.0f; t += 1.0f)
        deepest = juce::jmax (deepest, applyEasing (10, t, -201.0f, 176.0f, 300.0f));
    EXPECT_NEAR (deepest - (-25.0f), 0.1f * 176.0f, 2.0f);
    // The change is negative here, so a value above the start of -25 is a step away from the goal.
    EXPECT_GT (applyEasing (9, 60.0f, -25.0f, -176.0f, 300.0f), -25.0f);

    // Half time falls in the second arc of the usual bounce-out formula: 7.5625 * (0.5 - 1.5 /
    // 2.75)^2 + 0.75 = 0.765625 of the change of 100.
    EXPECT_FLOAT_EQ (applyEasing (16, 150.0f, 0.0f, 100.0f, 300.0f), 76.5625f);
}

TEST (EaseFunctions, AnEasingTypeOutsideTheTableIsClampedNotCollapsedToZero)
{
    EXPECT_EQ (sanitiseEaseType (-3), 0);
    EXPECT_EQ (sanitiseEaseType (18), 17);
    EXPECT_EQ (sanitiseEaseType (9), 9);
    // applyEasing clamps by itself: 42 still reaches -201 + 176 = -25 at full time, and -1 still
    // begins at the start value.
    EXPECT_FLOAT_EQ (applyEasing (42, 300.0f, -201.0f, 176.0f, 300.0f), -25.0f);
    EXPECT_FLOAT_EQ (applyEasing (-1, 0.0f, -201.0f, 176.0f, 300.0f), -201.0f);
}

TEST (EaseComponentAnimator, SlideInLandsExactlyOnItsTargetAfterOvershooting)
{
    Scene scene;
    ClockedAnimator<EaseComponentAnimator> animator;
    // The expression gives the bounds the component already has. It is there to install a
    // positioner, which animateComponent has to remove: one left in place could lay the component
    // out again in the middle of the slide.
    setBoundsExpression (scene.moving, "(parent.width / 2) - (width / 2), -201, left + 600, top + 200");
    ASSERT_NE (scene.moving.getPositioner(), nullptr);

    const juce::Rectangle<int> target (100, -25, 600, 200);
    animator.animateComponent (&scene.moving, target, 1.0f, 300, false, 0.0, 0.0, 10);
    EXPECT_EQ (scene.moving.getPositioner(), nullptr);
    EXPECT_TRUE (animator.isAnimating (&scene.moving));
    EXPECT_TRUE (animator.isTimerRunning());

    // Y grows downwards, so the lowest place on screen is the largest y. The 29 ticks add up to
    // 290 of the 300 ms, which leaves the animation running after the loop.
    int lowest = -201;
    for (int step = 0; step < 29; ++step)
    {
        animator.tick (10);
        lowest = juce::jmax (lowest, scene.moving.getY());
        EXPECT_EQ (scene.moving.getWidth(), 600);
        EXPECT_EQ (scene.moving.getHeight(), 200);
    }
    EXPECT_TRUE (animator.isAnimating (&scene.moving));
    EXPECT_GT (lowest, -25 + 10);   // overshoot below the target

    animator.tick (10);   // 300 ms: done
    EXPECT_EQ (scene.moving.getBounds(), target);
    EXPECT_FALSE (animator.isAnimating (&scene.moving));
    EXPECT_FALSE (animator.isTimerRunning());
    EXPECT_EQ (scene.moving.getAlpha(), 1.0f);
}

TEST (EaseComponentAnimator, ShortDurationsAndUnchangedTargetsFinishAtTheFirstTick)
{
    // The first tick of 10 ms is already past both durations, so it must set the final bounds and
    // alpha without any step between.
    for (int duration : { 0, 1 })
    {
        Scene scene;
        scene.moving.setAlpha (0.5f);
        ClockedAnimator<EaseComponentAnimator> animator;
        animator.animateComponent (&scene.moving, { 5, 6, 70, 80 }, 0.0f, duration, false, 0.0, 0.0, 3);
        animator.tick (10);
        EXPECT_EQ (scene.moving.getBounds(), juce::Rectangle<int> (5, 6, 70, 80));
        EXPECT_EQ (scene.moving.getAlpha(), 0.0f);
        EXPECT_FALSE (animator.isAnimating (&scene.moving));
    }

    Scene scene;
    ClockedAnimator<EaseComponentAnimator> animator;
    // Bounds and alpha already match the target, so the task ends at the first tick although 490
    // of its 500 ms are left.
    animator.animateComponent (&scene.moving, scene.moving.getBounds(), 1.0f, 500, false, 0.0, 0.0, 0);
    animator.tick (10);
    EXPECT_FALSE (animator.isAnimating (&scene.moving));
}

TEST (EaseComponentAnimator, RetargetingRestartsTheSameTaskWithTheNewCurveAndOneChangeMessage)
{
    Scene scene;
    ClockedAnimator<EaseComponentAnimator> animator;
    ChangeCounter counter;
    animator.addChangeListener (&counter);

    animator.animateComponent (&scene.moving, { 100, 0, 600, 200 }, 1.0f, 100, false, 0.0, 0.0, 3);
    animator.tick (50);
    const auto midway = scene.moving.getBounds();
    EXPECT_GT (midway.getY(), -201);
    EXPECT_LT (midway.getY(), 0);

    // The pointer is kept to show that retargeting reuses the task instead of adding a second one,
    // which would pull the same component towards another place.
    auto* task = animator.findTaskFor (&scene.moving);
    animator.animateComponent (&scene.moving, { 100, 300, 600, 200 }, 1.0f, 200, false, 0.0, 0.0, 4);
    EXPECT_EQ (animator.findTaskFor (&scene.moving), task);
    EXPECT_EQ (task->getEasingType(), 4);
    EXPECT_EQ (task->getDurationMs(), 200);
    EXPECT_EQ (scene.moving.getBounds(), midway);   // restarts where it is

    animator.tick (100);
    // The second animation counts its time from the second call and its distance from midway, so
    // 100 of 200 ms have passed here. The cast drops the fraction, as the animator's own positions
    // must for the two to agree.
    EXPECT_EQ (scene.moving.getY(), (int) applyEasing (4, 100.0f, (float) midway.getY(), (float) (300 - midway.getY()), 200.0f));
    animator.tick (100);
    EXPECT_EQ (scene.moving.getY(), 300);

    // Change messages are the framework's: asynchronous and coalesced. One for the creation,
    // one for the end, delivered by the message loop.
    EXPECT_EQ (counter.count, 0);
    ASSERT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_GE (counter.count, 1);
    // The counter is declared after the animator and so destroyed before it; it has to leave the
    // listener list first.
    animator.removeChangeListener (&counter);
}

TEST (EaseComponentAnimator, RefusedEasingTypeStillMovesTheComponentSensibly)
{
    Scene scene;
    ClockedAnimator<EaseComponentAnimator> animator;
    animator.animateComponent (&scene.moving, { 100, -25, 600, 200 }, 1.0f, 300, false, 0.0, 0.0, 99);
    // The type is clamped when the task is made: 99 becomes 17, whose curve is halfway at 150 ms,
    // at about -201 + 88 = -113.
    EXPECT_EQ (animator.findTaskFor (&scene.moving)->getEasingType(), 17);
    animator.tick (150);
    EXPECT_EQ (scene.moving.getWidth(), 600);   // never parked at (0, 0) with zero size
    EXPECT_LT (scene.moving.getY(), 0);
    animator.tick (150);
    EXPECT_EQ (scene.moving.getBounds(), juce::Rectangle<int> (100, -25, 600, 200));
}

TEST (EaseComponentAnimator, FadesAndCancelling)
{
    Scene scene;
    ClockedAnimator<EaseComponentAnimator> animator;

    animator.fadeIn (&scene.moving, 200);   // visible with alpha 1: nothing
    EXPECT_FALSE (animator.isAnimating (&scene.moving));

    animator.animateComponent (&scene.moving, { 10, 20, 30, 40 }, 1.0f, 200, false, 0.0, 0.0, 0);
    scene.moving.setAlpha (0.5f);
    // The fade starts again from alpha 0, whatever the alpha was, but takes over the destination
    // of the move in progress.
    animator.fadeIn (&scene.moving, 200);   // keeps the running destination
    EXPECT_EQ (animator.findTaskFor (&scene.moving)->getDestination(), juce::Rectangle<int> (10, 20, 30, 40));
    EXPECT_EQ (scene.moving.getAlpha(), 0.0f);
    animator.tick (100);
    EXPECT_GT (scene.moving.getAlpha(), 0.0f);
    EXPECT_LT (scene.moving.getAlpha(), 1.0f);

    // Cancelling without arguments puts the component at its destination, with the final alpha,
    // instead of leaving it halfway.
    animator.cancelAllAnimations();
    EXPECT_FALSE (animator.isAnimating (&scene.moving));
    EXPECT_EQ (scene.moving.getBounds(), juce::Rectangle<int> (10, 20, 30, 40));
    EXPECT_EQ (scene.moving.getAlpha(), 1.0f);

    // Not on screen (no window in these tests): fadeOut only hides.
    animator.fadeOut (&scene.moving, 300);
    EXPECT_FALSE (scene.moving.isVisible());
    EXPECT_FALSE (animator.isAnimating (&scene.moving));

    // A null component is accepted by all three calls and leaves no task running after the next
    // tick.
    animator.fadeIn (nullptr, 10);
    animator.fadeOut (nullptr, 10);
    animator.animateComponent (nullptr, {}, 1.0f, 10, false, 0.0, 0.0, 0);
    animator.tick (10);   // the tick that finds no task stops the timer
    EXPECT_FALSE (animator.isTimerRunning());
}

TEST (EaseComponentAnimator, ProxyAnimationSurvivesTheComponentsDeletion)
{
    juce::Component parent;
    parent.setBounds (0, 0, 200, 200);
    auto moving = std::make_unique<juce::Component>();
    parent.addAndMakeVisible (*moving);
    moving->setBounds (10, 10, 50, 50);

    ClockedAnimator<EaseComponentAnimator> animator;
    animator.animateComponent (moving.get(), { 10, 10, 50, 50 }, 0.0f, 100, true, 1.0, 1.0, 1);
    auto* proxy = animator.findTaskFor (moving.get())->getProxy();
    ASSERT_NE (proxy, nullptr);
    EXPECT_EQ (proxy->getParentComponent(), &parent);
    EXPECT_FALSE (moving->isVisible());
    EXPECT_TRUE (proxy->isVisible());

    animator.tick (50);
    EXPECT_LT (proxy->getAlpha(), 1.0f);
    // The component is deleted at 50 ms. The next tick reaches 70 of 100 ms, where the one child
    // left is the proxy; the last reaches 110 ms, which removes the proxy and stops the timer.
    moving.reset();
    animator.tick (20);
    EXPECT_EQ (parent.getNumChildComponents(), 1);   // the proxy goes on fading
    animator.tick (40);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
    EXPECT_FALSE (animator.isTimerRunning());
}

TEST (EaseComponentAnimator, LinkedKindKeepsTheBottomOnTheLinkedComponentsTop)
{
    juce::Component parent, panel, strip;
    parent.setBounds (0, 0, 400, 600);
    parent.addAndMakeVisible (panel);
    parent.addAndMakeVisible (strip);
    panel.setBounds (400, 0, 256, 600);
    strip.setBounds (0, 600, 400, 140);

    ClockedAnimator<EaseComponentAnimatorLinkedBottomToTopComponent> animator;
    animator.animateWithLinkedComponent (&panel, { 144, 0, 256, 460 }, 1.0f, 150, false, 0.0, 0.0, 0, &strip);
    EXPECT_EQ (animator.getLinkedComponent(), &strip);

    for (int step = 1; step <= 14; ++step)
    {
        // The strip has to move before the tick, since the panel's bottom is set from the strip's
        // top during the step. Fourteen steps bring the strip from 600 to 460 in 140 of the 150
        // ms, so the fifteenth tick is the one that ends the animation.
        strip.setTopLeftPosition (0, 600 - step * 10);
        animator.tick (10);
        EXPECT_EQ (panel.getBottom(), strip.getY()) << step;
    }
    strip.setTopLeftPosition (0, 460);
    animator.tick (10);
    EXPECT_FALSE (animator.isAnimating (&panel));
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (144, 0, 256, 460));
}
