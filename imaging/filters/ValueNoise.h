#pragma once

#include <cstdint>

class KwImageAlphaByte;

/** Hashes a 16-bit value through four fixed byte permutations T0..T3.

    With l the low byte and h the high byte of v: (T3[T0[l] xor h] x 256) + T2[T1[h] xor l].
    The result spans 0 to 65535.
*/
std::uint16_t noiseHash16 (std::uint16_t v) noexcept;

/** noiseHash16 of a xor b. */
std::uint16_t noiseHash16 (std::uint16_t a, std::uint16_t b) noexcept;

/** One of the four fixed 256-entry permutations behind noiseHash16 (index 0 to 3). */
const std::uint8_t* noisePermutationTable (int index) noexcept;

//==============================================================================
/** Seeded multi-octave value noise.

    Each octave is a lattice of 16-bit hashed values, interpolated with the smoothstep
    z² (3 - 2z); the octaves are summed with amplitudes that fall by the persistence and are
    normalised to a total of 1. The same seed and settings always give the same samples.

    A plain value type; it holds no resources and may be copied freely. One object is not
    meant to be changed by one thread while another samples it.
*/
class ValueNoise
{
public:
    static constexpr int maxOctaves = 8;

    /** A noise with seed 0 and the init() defaults. */
    ValueNoise() noexcept { init (0); }

    /** Sets the seed, persistence 0.5, scale 10, detail divisor 1 and 4 octaves, then recomputes. */
    void init (int newSeed) noexcept;

    /** Rebuilds the octaves' periods, amplitudes and frequencies from the settings.

        Settings that would divide by zero or overflow (a scale or detail divisor that is 0,
        negative or not finite, a persistence that is not finite or makes the amplitudes sum
        to 0) leave every amplitude 0, so the noise samples 0 everywhere.
    */
    void recompute() noexcept;

    /** Uses 7 octaves and recomputes. */
    void setSevenOctaves() noexcept;

    /** Stores the detail divisor (the scale is divided by it) and recomputes. */
    void setDetail (float divisor) noexcept;

    /** Stores the persistence (each octave's amplitude is the previous one times this) and recomputes. */
    void setPersistence (float newPersistence) noexcept;

    /** Stores the scale (the first octave's period in sample units, before the detail divisor) and recomputes. */
    void setScale (float newScale) noexcept;

    /** The noise at (x, y): 0 to 1 (exactly A x 65537 / 2^32 for the integer octave sum A);
        0 when there is no octave.
    */
    float sample (float x, float y) const noexcept;

    /** The smoothly interpolated 16-bit lattice value of one octave at (fx, fy) given in
        that octave's lattice units: 0 to 65535.
    */
    float latticeValue (float fx, float fy) const noexcept;

    //==============================================================================
    int getSeed() const noexcept              { return seed; }
    float getPersistence() const noexcept     { return persistence; }
    float getScale() const noexcept           { return scale; }
    float getDetail() const noexcept          { return detail; }
    int getOctaveCount() const noexcept       { return octaveCount; }
    int getPeriod (int octave) const noexcept          { return period[octave]; }
    float getAmplitude (int octave) const noexcept     { return amplitude[octave]; }
    float getFrequency (int octave) const noexcept     { return frequency[octave]; }

    /** Sets the octave count directly (clamped to 0..8) without recomputing; for callers that
        need no octave or want to recompute later.
    */
    void setOctaveCount (int count) noexcept;

private:
    int seed = 0;
    float persistence = 0.5f;
    float scale = 10.0f;
    float detail = 1.0f;
    int period[maxOctaves] {};
    float amplitude[maxOctaves] {};
    float frequency[maxOctaves] {};
    int octaveCount = 4;
};

//==============================================================================
/** Fills a mask with noise: a ValueNoise set up with init(seed), detail 5, scale 20, seven
    octaves and persistence 0.75 is summed per pixel in integers, each sample taken at
    ((x + offsetX) x f / g, (y + offsetY) x f / g) with g = a / 15 x b and f the octave's
    frequency; each byte is the sum / 257, clamped into 0 to 255.

    Rows are filled in parallel bands; the bytes do not depend on the band count.
    When g is 0 or not finite the mask is cleared to 0 instead.

    @param mask     the mask to fill in place (an empty mask is left alone)
    @param a, b     the two size factors of the pattern (g above)
    @param seed     the noise seed
    @returns false when memory runs out in a band (counted as a failed allocation; the mask is
             then part-filled)
*/
bool fillMaskWithNoise (KwImageAlphaByte& mask, float a, float b, int seed, int offsetX, int offsetY);
