#pragma once

#include <juce_core/juce_core.h>

/** The framework logger's lines written while it lives (it is the current logger meanwhile).
    Message thread, or wherever the code under test logs from while nothing else does.
*/
struct LogCapture : juce::Logger
{
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::StringArray lines;
};
