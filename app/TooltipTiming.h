#pragma once

#include <juce_graphics/juce_graphics.h>

#include <deque>

/** When a tooltip shows, changes and hides, decided from the pointer's events and a clock, as
    the framework's tooltip window decides it from its looks at the pointer, a poll apart
    (FrameworkInternals::TooltipRules).

    A tip shows once the pointer has rested on its component for the delay. The rest starts
    again when the component or its tip changes, when the pointer moves more than 12 pixels
    within one poll (where it is against where it was a poll earlier: a slow drift keeps the
    rest), and at a press. While a tip shows, and for half a second after it went, the pointer
    moving onto another tip shows that one at once and onto no tip hides it; in that half second
    no tip shows after a rest. No tip shows while the pointer is where a button was last pressed.
    A press, or a wheel move while a tip shows, hides it. Plain data: the tooltip window feeds it
    and does what it answers.
*/
class TooltipTiming
{
public:
    explicit TooltipTiming (int restMs) : delayMs (restMs) {}

    /** What the tooltip window does after an event. */
    struct Answer
    {
        enum class Tip { keep, show, hide };
        enum class Wait { keep, start, stop };

        Tip tip = Tip::keep;     ///< show: the tip of the component under the pointer, at the pointer
        Wait wait = Wait::keep;  ///< start: call restEnded after waitMs; stop: do not
        int waitMs = 0;          ///< with start: how long until the tip may show
    };

    /** The pointer is over target (null: over nothing with a tip handler), whose tip is tip
        (empty: none), at a screen position, at time now (ms). */
    Answer pointerAt (const void* target, const juce::String& tip, juce::Point<int> position, juce::uint32 now);

    /** A button was pressed with the pointer at position. */
    Answer pointerPressed (juce::Point<int> position, juce::uint32 now);

    /** The wheel moved. */
    Answer wheelMoved (juce::uint32 now);

    /** The wait that an answer started has passed. A timer may end a wait early (the framework's
        timer thread counts a new timer from its own last look at the clock), so a wait found
        short answers another wait for what is left of it. */
    Answer restEnded (juce::uint32 now);

    /** The tip was taken off the screen from outside (its component went away). */
    void tipGone (juce::uint32 now);

    bool isShowing() const noexcept                   { return showing; }
    const juce::String& getTip() const noexcept       { return tip; }
    juce::Point<int> getPosition() const noexcept     { return position; }
    int getDelay() const noexcept                     { return delayMs; }

private:
    /** Where the pointer was at a moment. */
    struct Sample
    {
        juce::uint32 time;
        juce::Point<int> position;
    };

    /** True when the pointer, now at position, has moved more than the steadiness since a poll
        ago; notes where it is now. */
    bool movedQuickly (juce::Point<int> at, juce::uint32 now);
    /** True within the half second after a tip went. */
    bool justGone (juce::uint32 now) const noexcept;
    /** True when the pointer is where the last press was. */
    bool atPress() const noexcept;
    /** When the tip under the pointer may show after its rest. */
    juce::uint32 restEndsAt() const noexcept;

    /** Shows the tip at once, waits for the rest to end, or waits for nothing. */
    Answer showOrWait (juce::uint32 now);
    Answer hide (juce::uint32 now);
    Answer::Wait stopWaiting();

    const int delayMs;
    const void* target = nullptr;
    juce::String tip;
    juce::Point<int> position, pressPosition;
    std::deque<Sample> recent;   ///< the pointer's last places, back to the last one a poll or more ago
    bool showing = false, pressedOnce = false, hiddenOnce = false, waiting = false;
    juce::uint32 hiddenAt = 0, restSince = 0, waitingUntil = 0;
};
