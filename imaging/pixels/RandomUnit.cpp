/*
 * Draws from the shared JUCE generator and clamps the result below 1.
 */
#include "imaging/pixels/RandomUnit.h"

#include <juce_core/juce_core.h>

float randomUnitFloat() noexcept
{
    return limitToUnitFloat (juce::Random::getSystemRandom().nextFloat());
}
