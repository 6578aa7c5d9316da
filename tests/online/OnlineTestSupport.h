#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Runs the message loop until `done` holds or maxMs pass; returns done(). */
inline bool runMessageLoopUntil (const std::function<bool()>& done, int maxMs = 15000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMs;

    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return done();
}
