#pragma once

#include <juce_graphics/juce_graphics.h>

/** When a tooltip shows, changes and hides, decided from the pointer's events and a clock, as
    the framework's tooltip window decides it from its polls (FrameworkInternals::TooltipRules).

    A tip shows once the pointer has rested on its component for the delay (a move of more than
    12 pixels starts the rest again); while a tip shows, or for half a second after it went, the
    pointer moving onto another tip shows that one at once, and onto no tip hides it. A press (or
    a wheel move) hides the tip, and no tip shows until the pointer has moved from where it was
    pressed. Plain data: the tooltip window feeds it and does what it answers.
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
        int waitMs = 0;          ///< with start: how long the rest still has to last
    };

    /** The pointer is over target (null: over nothing with a tip handler), whose tip is tip
        (empty: none), at a screen position, at time now (ms). */
    Answer pointerAt (const void* target, const juce::String& tip, juce::Point<int> position, juce::uint32 now);

    /** A button was pressed, or the wheel moved, with the pointer at position. */
    Answer pointerPressed (juce::Point<int> position, juce::uint32 now);

    /** The wait that an answer started has passed. A timer may end a wait early (the framework's
        timer thread counts a new timer from its own last look at the clock), so a rest found
        shorter than the delay answers another wait for the rest of it. */
    Answer restEnded (juce::uint32 now);

    /** The tip was taken off the screen from outside (its component went away). */
    void tipGone (juce::uint32 now);

    bool isShowing() const noexcept                   { return showing; }
    const juce::String& getTip() const noexcept       { return tip; }
    juce::Point<int> getPosition() const noexcept     { return position; }
    int getDelay() const noexcept                     { return delayMs; }

private:
    Answer hide (juce::uint32 now);
    Answer::Wait stopWaiting();
    Answer startWaiting (juce::uint32 now);

    const int delayMs;
    const void* target = nullptr;
    juce::String tip;
    juce::Point<int> position, restPosition, pressPosition;
    bool showing = false, pressed = false, waiting = false;
    juce::uint32 hiddenAt = 0, restSince = 0;
    bool hiddenOnce = false;
};
