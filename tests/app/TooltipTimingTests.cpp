/*
 * Replays timed pointer events against TooltipTiming and checks two answers after each: what
 * happens to the tip (keep, show, hide) and what happens to the wait for the next look (keep,
 * start, stop). Times are plain numbers handed in with each call, so no clock or message loop runs
 * and the millisecond edges can be tested exactly. Most scenarios are tables of steps passed to
 * one helper, which feeds them in order to a single timing object, so each answer depends on the
 * steps before it. The last two tests call the object directly, because they look at the length of
 * the wait and at a tip that goes without a pointer event.
 */
#include "app/TooltipTiming.h"

#include <gtest/gtest.h>

namespace
{
using Tip = TooltipTiming::Answer::Tip;
using Wait = TooltipTiming::Answer::Wait;

// Three components, told apart by their addresses.
int buttonA = 1, buttonB = 2, panel = 3;

/** One event fed to the timing, with the answer it should give. */
struct Step
{
    enum Kind { at, press, wheel, restEnded } kind;
    // Passed on for "at" steps alone, as is the tip text; the other kinds leave both empty.
    const void* target;
    const char* tip;
    // Used by "at" and "press". The y is fixed at 10, so every distance in the tables is a
    // difference of x.
    int x;
    // In milliseconds, and rising from step to step within a scenario.
    juce::uint32 time;
    Tip expectedTip;
    Wait expectedWait;
};

// Starts each scenario with a fresh timing, so nothing carries over from one to the next. A failed
// step doesn't end the run; the message gives its index, counted from 0.
void play (const char* name, std::initializer_list<Step> steps)
{
    // The rest lasts 800 ms: an arrival at 1000 shows its tip at 1800.
    TooltipTiming timing (800);
    int index = 0;

    for (const auto& step : steps)
    {
        TooltipTiming::Answer answer;

        if (step.kind == Step::at)
            answer = timing.pointerAt (step.target, step.tip, { step.x, 10 }, step.time);
        else if (step.kind == Step::press)
            answer = timing.pointerPressed ({ step.x, 10 }, step.time);
        else if (step.kind == Step::wheel)
            answer = timing.wheelMoved (step.time);
        else
            answer = timing.restEnded (step.time);

        EXPECT_EQ (answer.tip, step.expectedTip) << name << ", step " << index;
        EXPECT_EQ (answer.wait, step.expectedWait) << name << ", step " << index;
        ++index;
    }
}
}

TEST (TooltipTiming, ShowsAfterTheRestChangesAtOnceAndHides)
{
    play ("a rest shows the tip where the pointer is", {
        { Step::at, &buttonA, "Undo", 100, 1000, Tip::keep, Wait::start },
        { Step::at, &buttonA, "Undo", 104, 1100, Tip::keep, Wait::keep },    // a small move keeps the rest
        { Step::restEnded, nullptr, "", 0, 1800, Tip::show, Wait::stop } });

    // At 1713 there are 87 ms left and at 1799 one, so both start another wait; 1800 is exactly
    // enough.
    play ("a wait that ends early waits again for what is left of the rest", {
        { Step::at, &buttonA, "Undo", 100, 1000, Tip::keep, Wait::start },
        { Step::restEnded, nullptr, "", 0, 1713, Tip::keep, Wait::start },
        { Step::restEnded, nullptr, "", 0, 1799, Tip::keep, Wait::start },
        { Step::restEnded, nullptr, "", 0, 1800, Tip::show, Wait::stop } });

    play ("a move of more than 12 pixels starts the rest again", {
        { Step::at, &buttonA, "Undo", 100, 1000, Tip::keep, Wait::start },
        { Step::at, &buttonA, "Undo", 120, 1500, Tip::keep, Wait::start } });

    // The framework looks at the pointer a poll (123 ms) apart and compares the two places.
    play ("a drift of 6 pixels a poll keeps the rest, however far it goes", {
        { Step::at, &buttonA, "Undo", 100, 1000, Tip::keep, Wait::start },
        { Step::at, &buttonA, "Undo", 103, 1060, Tip::keep, Wait::keep },
        { Step::at, &buttonA, "Undo", 106, 1123, Tip::keep, Wait::keep },
        { Step::at, &buttonA, "Undo", 109, 1185, Tip::keep, Wait::keep },
        { Step::at, &buttonA, "Undo", 112, 1246, Tip::keep, Wait::keep },
        { Step::at, &buttonA, "Undo", 115, 1310, Tip::keep, Wait::keep },
        { Step::at, &buttonA, "Undo", 118, 1370, Tip::keep, Wait::keep },
        { Step::restEnded, nullptr, "", 0, 1800, Tip::show, Wait::stop } });

    // The second move is just 6 pixels from the last place, but 123 ms before 1400 the pointer was
    // still at 100, which makes 13. The new rest runs from 1400 to 2200.
    play ("13 pixels within a poll start the rest again", {
        { Step::at, &buttonA, "Undo", 100, 1000, Tip::keep, Wait::start },
        { Step::at, &buttonA, "Undo", 107, 1300, Tip::keep, Wait::keep },
        { Step::at, &buttonA, "Undo", 113, 1400, Tip::keep, Wait::start },
        { Step::restEnded, nullptr, "", 0, 2199, Tip::keep, Wait::start },
        { Step::restEnded, nullptr, "", 0, 2200, Tip::show, Wait::stop } });

    // The move to 130 is over 12 pixels, yet starts no rest because that tip is already up.
    play ("while a tip shows, the next component's tip shows at once; no tip hides it", {
        { Step::at, &buttonA, "Undo", 100, 1000, Tip::keep, Wait::start },
        { Step::restEnded, nullptr, "", 0, 1800, Tip::show, Wait::stop },
        { Step::at, &buttonA, "Undo", 130, 1900, Tip::keep, Wait::keep },    // same tip: it stays
        { Step::at, &buttonB, "Redo", 160, 2000, Tip::show, Wait::stop },
        { Step::at, &panel, "", 300, 2100, Tip::hide, Wait::stop } });

    // The tip hidden at 2000 is 400 ms gone at 2400, so the next shows at once; the one hidden at
    // 2500 is 600 ms gone at 3100, so a rest is due.
    play ("for half a second after a tip went the next one shows at once, then after a rest", {
        { Step::at, &buttonA, "Undo", 100, 1000, Tip::keep, Wait::start },
        { Step::restEnded, nullptr, "", 0, 1800, Tip::show, Wait::stop },
        { Step::at, nullptr, "", 0, 2000, Tip::hide, Wait::stop },
        { Step::at, &buttonB, "Redo", 160, 2400, Tip::show, Wait::stop },
        { Step::at, nullptr, "", 0, 2500, Tip::hide, Wait::stop },
        { Step::at, &buttonA, "Undo", 100, 3100, Tip::keep, Wait::start } });

    play ("the same component with a new tip counts as another", {
        { Step::at, &buttonA, "Undo", 100, 1000, Tip::keep, Wait::start },
        { Step::restEnded, nullptr, "", 0, 1800, Tip::show, Wait::stop },
        { Step::at, &buttonA, "Undo 2 steps", 100, 1900, Tip::show, Wait::stop } });
}

TEST (TooltipTiming, APressHidesTheTipUntilThePointerMoves)
{
    // The last step shows at once because the rest since 1900 is long over, not because a tip has
    // just gone: that was 2200 ms ago.
    play ("a press hides the tip; a rest where it was pressed shows nothing", {
        { Step::at, &buttonA, "Undo", 100, 1000, Tip::keep, Wait::start },
        { Step::restEnded, nullptr, "", 0, 1800, Tip::show, Wait::stop },
        { Step::press, nullptr, "", 100, 1900, Tip::hide, Wait::stop },
        { Step::at, &buttonA, "Undo", 100, 3000, Tip::keep, Wait::stop },
        { Step::restEnded, nullptr, "", 0, 4000, Tip::keep, Wait::stop },
        { Step::at, &buttonA, "Undo", 102, 4100, Tip::show, Wait::stop } });   // rested since the press

    // The rest counts from the press at 1200 and ends at 2000; neither the arrival at 1000 nor the
    // one-pixel move at 1500 sets its end.
    play ("a press starts the rest again; off the press the tip shows once it is over", {
        { Step::at, &buttonA, "Undo", 100, 1000, Tip::keep, Wait::start },
        { Step::press, nullptr, "", 100, 1200, Tip::keep, Wait::stop },
        { Step::at, &buttonA, "Undo", 101, 1500, Tip::keep, Wait::start },
        { Step::restEnded, nullptr, "", 0, 1999, Tip::keep, Wait::start },   // a rest since the arrival, not since the press
        { Step::restEnded, nullptr, "", 0, 2000, Tip::show, Wait::stop } });

    // The pointer is back 10 ms after the tip went and still has to wait, unlike after a tip
    // hidden by leaving. The rest counts from the wheel at 1900, giving 2700.
    play ("a wheel hides a tip and starts the rest again where the pointer is", {
        { Step::wheel, nullptr, "", 0, 900, Tip::keep, Wait::keep },
        { Step::at, &buttonA, "Undo", 100, 1000, Tip::keep, Wait::start },
        { Step::restEnded, nullptr, "", 0, 1800, Tip::show, Wait::stop },
        { Step::wheel, nullptr, "", 0, 1900, Tip::hide, Wait::stop },
        { Step::at, &buttonA, "Undo", 100, 1910, Tip::keep, Wait::start },
        { Step::restEnded, nullptr, "", 0, 2699, Tip::keep, Wait::start },   // a rest since the arrival, not since the wheel
        { Step::restEnded, nullptr, "", 0, 2700, Tip::show, Wait::stop } });

    play ("nothing to show: no wait", {
        { Step::at, &panel, "", 100, 1000, Tip::keep, Wait::stop },
        { Step::restEnded, nullptr, "", 0, 1800, Tip::keep, Wait::stop } });
}

TEST (TooltipTiming, EachWaitAsksForWhatIsLeftOfTheRest)
{
    TooltipTiming timing (800);
    EXPECT_EQ (timing.pointerAt (&buttonA, "Undo", { 100, 10 }, 1000).waitMs, 800);
    EXPECT_EQ (timing.restEnded (1713).waitMs, 87);
    // 30 pixels away, so the rest now runs from 1750 to 2550, which leaves 1 ms at 2549.
    EXPECT_EQ (timing.pointerAt (&buttonA, "Undo", { 130, 10 }, 1750).waitMs, 800) << "a move starts the whole rest again";
    EXPECT_EQ (timing.restEnded (2549).waitMs, 1);
    EXPECT_EQ (timing.restEnded (2550).tip, Tip::show);
}

TEST (TooltipTiming, ATipWhoseComponentWentIsNotShownAgain)
{
    TooltipTiming timing (800);
    timing.pointerAt (&buttonA, "Undo", { 100, 10 }, 1000);
    ASSERT_EQ (timing.restEnded (1800).tip, Tip::show);

    // Reports the tip gone with no pointer event, so the timing still has the pointer resting on
    // the first button.
    timing.tipGone (1900);
    EXPECT_FALSE (timing.isShowing());
    // The rest begun at 1000 is long over, but must not bring the same tip back.
    EXPECT_EQ (timing.restEnded (1950).tip, Tip::keep);
    EXPECT_EQ (timing.pointerAt (&buttonB, "Redo", { 160, 10 }, 2000).tip, Tip::show) << "just gone: at once";
}
