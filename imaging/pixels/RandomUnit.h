#pragma once

/** The random source of the randomisers: floats from the framework's shared system generator,
    kept below 1.

    The shared generator carries no lock: call from the message thread (renders own their
    generators).
*/

/** The largest value randomUnitFloat returns. */
constexpr float randomUnitFloatMax = 0.9999999f;

/** Limits a draw to 0..randomUnitFloatMax (NaN and negatives give 0). */
inline float limitToUnitFloat (float v) noexcept
{
    if (! (v > 0.0f))
        return 0.0f;

    return v > randomUnitFloatMax ? randomUnitFloatMax : v;
}

/** The next float of juce::Random::getSystemRandom(), from 0 to at most 0.9999999, never 1. */
float randomUnitFloat() noexcept;
