#include "app/AppLookAndFeels.h"

// The widget kit's own look-and-feel classes replace these plain V2 ones once they exist.
std::unique_ptr<juce::LookAndFeel> createMainLookAndFeel()
{
    return std::make_unique<juce::LookAndFeel_V2>();
}

std::unique_ptr<juce::LookAndFeel> createMainWindowLookAndFeel()
{
    return std::make_unique<juce::LookAndFeel_V2>();
}
