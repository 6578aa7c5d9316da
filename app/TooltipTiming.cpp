#include "app/TooltipTiming.h"

#include "frameworkinternals/gui/WindowSystemInternals.h"

#include <cstdint>

namespace
{
/** For this long after a tip went, the pointer moving onto another tip shows it at once. */
constexpr juce::uint32 justGoneMs = FrameworkInternals::TooltipRules::justGoneMs;

/** A move further than this within one poll starts the rest again. */
constexpr float restSteadiness = FrameworkInternals::TooltipRules::steadiness;

/** The time between the framework's looks at the pointer. */
constexpr juce::uint32 pollMs = (juce::uint32) FrameworkInternals::TooltipRules::pollMs;

/** True when the clock's time a is before b (the millisecond counter wraps). */
bool isBefore (juce::uint32 a, juce::uint32 b) noexcept
{
    return (std::int32_t) (a - b) < 0;
}
}

TooltipTiming::Answer TooltipTiming::pointerAt (const void* newTarget, const juce::String& newTip,
                                                juce::Point<int> at, juce::uint32 now)
{
    const bool changed = newTarget != target || newTip != tip;
    target = newTarget;
    tip = newTip;
    position = at;

    if (movedQuickly (at, now) || changed)
        restSince = now;

    if (showing || justGone (now))
    {
        if (target == nullptr || tip.isEmpty())
            return showing ? hide (now) : Answer { Answer::Tip::keep, stopWaiting() };

        if (! changed)
            return showing ? Answer {} : showOrWait (now);

        if (atPress())
            return { Answer::Tip::keep, stopWaiting() };

        showing = true;
        return { Answer::Tip::show, stopWaiting() };
    }

    return showOrWait (now);
}

TooltipTiming::Answer TooltipTiming::pointerPressed (juce::Point<int> at, juce::uint32 now)
{
    pressedOnce = true;
    pressPosition = at;
    position = at;
    movedQuickly (at, now);
    restSince = now;

    if (showing)
        return hide (now);

    return { Answer::Tip::keep, stopWaiting() };
}

TooltipTiming::Answer TooltipTiming::wheelMoved (juce::uint32 now)
{
    if (! showing)
        return {};

    restSince = now;
    return hide (now);
}

TooltipTiming::Answer TooltipTiming::restEnded (juce::uint32 now)
{
    waiting = false;

    if (showing)
        return {};

    return showOrWait (now);
}

void TooltipTiming::tipGone (juce::uint32 now)
{
    target = nullptr;
    tip = {};

    if (showing)
        hide (now);
}

bool TooltipTiming::movedQuickly (juce::Point<int> at, juce::uint32 now)
{
    // Where the pointer was a poll ago: the last place it reached by then (or the first one
    // known, when it came less than a poll ago).
    const auto pollAgo = now - pollMs;

    while (recent.size() > 1 && ! isBefore (pollAgo, recent[1].time))
        recent.pop_front();

    const bool moved = ! recent.empty() && at.toFloat().getDistanceFrom (recent.front().position.toFloat()) > restSteadiness;

    // The framework measures the next move from the look that saw this one: so does this.
    if (moved)
        recent.clear();

    recent.push_back ({ now, at });
    return moved;
}

bool TooltipTiming::justGone (juce::uint32 now) const noexcept
{
    return hiddenOnce && isBefore (now, hiddenAt + justGoneMs);
}

bool TooltipTiming::atPress() const noexcept
{
    return pressedOnce && position == pressPosition;
}

juce::uint32 TooltipTiming::restEndsAt() const noexcept
{
    const auto rested = restSince + (juce::uint32) delayMs;

    // Just after a tip went, no tip shows after a rest: only a change shows one then.
    if (hiddenOnce && isBefore (rested, hiddenAt + justGoneMs))
        return hiddenAt + justGoneMs;

    return rested;
}

TooltipTiming::Answer TooltipTiming::showOrWait (juce::uint32 now)
{
    // Nothing to show, or the pointer rests where it pressed: the next move asks again.
    if (target == nullptr || tip.isEmpty() || atPress())
        return { Answer::Tip::keep, stopWaiting() };

    const auto showAt = restEndsAt();

    if (! isBefore (now, showAt))
    {
        showing = true;
        return { Answer::Tip::show, stopWaiting() };
    }

    if (waiting && waitingUntil == showAt)
        return {};

    waiting = true;
    waitingUntil = showAt;
    return { Answer::Tip::keep, Answer::Wait::start, (int) (showAt - now) };
}

TooltipTiming::Answer::Wait TooltipTiming::stopWaiting()
{
    waiting = false;
    return Answer::Wait::stop;
}

TooltipTiming::Answer TooltipTiming::hide (juce::uint32 now)
{
    showing = false;
    hiddenOnce = true;
    hiddenAt = now;
    return { Answer::Tip::hide, stopWaiting() };
}
