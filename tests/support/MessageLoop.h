#pragma once

#include <juce_events/juce_events.h>

#include <memory>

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

    /** Delivers every message posted before the call: posts a marker and runs the loop until it
        arrives (posted messages arrive in the order they were posted). A way to see that an
        asynchronous announcement did not come, without waiting for a time.
        @returns false when the marker did not arrive within timeoutMs
    */
    inline bool deliverPosted (int timeoutMs = 5000)
    {
        auto arrived = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([arrived] { *arrived = true; });
        return runUntil ([arrived] { return *arrived; }, timeoutMs);
    }
}
