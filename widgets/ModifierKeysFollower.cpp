/*
 * Focus changes, timer ticks and outside calls all end in read, which alone starts or stops the
 * timer.
 */
#include "widgets/ModifierKeysFollower.h"

#include "frameworkinternals/gui/WindowSystemInternals.h"

ModifierKeysFollower::ModifierKeysFollower()
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ModifierKeysFollower::~ModifierKeysFollower()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void ModifierKeysFollower::read()
{
    // The keyboard is read first, since the flags are tested only after that call refreshes them.
    const auto held = FrameworkInternals::readModifierKeys()
                   && juce::ModifierKeys::currentModifiers.testFlags (juce::ModifierKeys::allKeyboardModifiers);

    if (held)
        startTimer (pollMs);
    else
        stopTimer();
}

void ModifierKeysFollower::globalFocusChanged (juce::Component*)
{
    read();
}

void ModifierKeysFollower::timerCallback()
{
    read();
}
