#include "app/TooltipTiming.h"

#include "frameworkinternals/gui/WindowSystemInternals.h"

namespace
{
/** For this long after a tip went, the pointer moving onto another tip shows it at once. */
constexpr juce::uint32 justGoneMs = FrameworkInternals::TooltipRules::justGoneMs;

/** A move further than this from where the rest began starts the rest again. */
constexpr float restSteadiness = FrameworkInternals::TooltipRules::steadiness;
}

TooltipTiming::Answer TooltipTiming::pointerAt (const void* newTarget, const juce::String& newTip,
                                                juce::Point<int> at, juce::uint32 now)
{
    const bool changed = newTarget != target || newTip != tip;
    target = newTarget;
    tip = newTip;
    position = at;

    if (pressed && at != pressPosition)
        pressed = false;

    const bool restAgain = changed || at.toFloat().getDistanceFrom (restPosition.toFloat()) > restSteadiness;

    if (restAgain)
        restPosition = at;

    if (tip.isEmpty())
        return showing ? hide (now) : Answer { Answer::Tip::keep, stopWaiting() };

    if (pressed)
        return { Answer::Tip::keep, stopWaiting() };

    const bool justGone = hiddenOnce && now - hiddenAt < justGoneMs;

    if ((showing || justGone) && changed)
    {
        showing = true;
        return { Answer::Tip::show, stopWaiting() };
    }

    if (showing)
        return {};

    if (restAgain || ! waiting)
        return startWaiting (now);

    return {};
}

TooltipTiming::Answer TooltipTiming::pointerPressed (juce::Point<int> at, juce::uint32 now)
{
    pressed = true;
    pressPosition = at;
    position = at;

    if (showing)
        return hide (now);

    return { Answer::Tip::keep, stopWaiting() };
}

TooltipTiming::Answer TooltipTiming::restEnded (juce::uint32 now)
{
    if (showing || pressed || target == nullptr || tip.isEmpty())
    {
        waiting = false;
        return {};
    }

    const auto rested = now - restSince;

    if (waiting && rested < (juce::uint32) delayMs)
        return { Answer::Tip::keep, Answer::Wait::start, delayMs - (int) rested };

    waiting = false;

    showing = true;
    return { Answer::Tip::show, Answer::Wait::keep };
}

void TooltipTiming::tipGone (juce::uint32 now)
{
    target = nullptr;
    tip = {};

    if (showing)
        hide (now);
}

TooltipTiming::Answer TooltipTiming::startWaiting (juce::uint32 now)
{
    waiting = true;
    restSince = now;
    return { Answer::Tip::keep, Answer::Wait::start, delayMs };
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
