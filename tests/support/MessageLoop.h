#pragma once

#include <juce_events/juce_events.h>

namespace TestMessageLoop
{
    /** Runs the framework's message loop until done() holds, for at most timeoutMs (a loaded
        machine runs timers, animations and posted messages late). @returns done()
    */
    template <typename Predicate>
    bool runUntil (Predicate done, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! done() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return done();
    }
}
