/*
 * Turns a seed and a few settings into multi-octave value noise and paints it into byte masks. The
 * setters store a setting and pass through recompute, which derives each octave's period,
 * amplitude and frequency; sampling reads only those results, the seed and the octave count.
 * sample handles one point through latticeValue, while fillMaskWithNoise hashes the row keys once
 * per row and octave and walks the columns itself. Both paths share latticeCell, rowKey and
 * interpolateCell, and the permutation tables are constants, so parallel bands only read shared
 * noise data.
 */
#include "imaging/filters/ValueNoise.h"

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/ParallelRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
    using Permutation = std::array<std::uint8_t, 256>;

    /** Four fixed permutations of 0..255, shuffled at compile time from fixed xorshift seeds. */
    constexpr std::array<Permutation, 4> makePermutations()
    {
        std::array<Permutation, 4> tables {};
        // Must not be 0, because xorshift would then stay at 0 for good. It sits outside the table
        // loop, so each table continues the sequence and gets its own shuffle.
        std::uint32_t state = 0x9e3779b9u;

        for (auto& table : tables)
        {
            for (int i = 0; i < 256; ++i)
                table[static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (i);

            // A Fisher-Yates shuffle: entry i swaps with an entry j in 0..i. Swapping only
            // reorders, so each table keeps every byte value exactly once.
            for (int i = 255; i > 0; --i)
            {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                const auto j = static_cast<std::size_t> (state % static_cast<std::uint32_t> (i + 1));
                const auto tmp = table[static_cast<std::size_t> (i)];
                table[static_cast<std::size_t> (i)] = table[j];
                table[j] = tmp;
            }
        }

        return tables;
    }

    constexpr auto permutations = makePermutations();

    /** The low 16 bits of the lattice cell floor(v), and the fraction v - floor(v).
        Non-finite input lands on cell 0 with fraction 0.
    */
    inline std::uint16_t latticeCell (float v, float& fraction) noexcept
    {
        if (! std::isfinite (v))
        {
            fraction = 0.0f;
            return 0;
        }

        // floor, not truncation, keeps cells evenly spaced across zero: -0.25 lies in cell -1 with
        // fraction 0.75.
        const float cell = std::floor (v);
        fraction = v - cell;

        // Only the low 16 bits are hashed; fmod keeps the conversion in range for huge values
        // (below 2^31 the cell converts directly, to the same low 16 bits).
        if (std::abs (cell) < 2147483648.0f)
            return static_cast<std::uint16_t> (static_cast<std::int32_t> (cell));

        // fmod keeps the sign, and the cast to 16 bits wraps it as the direct path does: a cell of
        // -2^31 - 256 leaves -256, which becomes 65280.
        const double wrapped = std::fmod (static_cast<double> (cell), 65536.0);
        return static_cast<std::uint16_t> (static_cast<std::int32_t> (wrapped));
    }

    // Maps 0 to 0 and 1 to 1 with zero slope at both ends, so neighbouring cells join without a
    // crease; 0.25 becomes 0.15625.
    inline float smooth (float z) noexcept { return z * z * (3.0f - 2.0f * z); }

    // The seed enters twice. The xor inside the hash alone would merely reorder the same rows from
    // seed to seed; adding the seed afterwards changes the keys too. Everything wraps at 16 bits,
    // so seeds that differ by a multiple of 65536 give the same noise.
    inline std::uint16_t rowKey (int seed, std::uint16_t gy) noexcept
    {
        return static_cast<std::uint16_t> (static_cast<std::uint32_t> (noiseHash16 (static_cast<std::uint16_t> (seed), gy))
                                           + static_cast<std::uint32_t> (seed));
    }

    /** Interpolates the four corner hashes of cell gx between the row keys t (top) and u (bottom). */
    inline float interpolateCell (std::uint16_t t, std::uint16_t u, std::uint16_t gx, float sx, float sy) noexcept
    {
        // Wraps from 65535 to 0, so the right edge of the last cell meets the left edge of the
        // first.
        const auto gx1 = static_cast<std::uint16_t> (gx + 1);
        const float ca = noiseHash16 (t, gx);
        const float cb = noiseHash16 (t, gx1);
        const float cc = noiseHash16 (u, gx);
        const float cd = noiseHash16 (u, gx1);
        const float top = ca + (cb - ca) * sx;
        const float bottom = cc + (cd - cc) * sx;
        return top + (bottom - top) * sy;
    }
}

std::uint16_t noiseHash16 (std::uint16_t v) noexcept
{
    const auto l = static_cast<std::uint8_t> (v & 0xff);
    const auto h = static_cast<std::uint8_t> (v >> 8);
    const auto hi = permutations[3][static_cast<std::uint8_t> (permutations[0][l] ^ h)];
    const auto lo = permutations[2][static_cast<std::uint8_t> (permutations[1][h] ^ l)];
    return static_cast<std::uint16_t> (hi * 256 + lo);
}

std::uint16_t noiseHash16 (std::uint16_t a, std::uint16_t b) noexcept
{
    return noiseHash16 (static_cast<std::uint16_t> (a ^ b));
}

const std::uint8_t* noisePermutationTable (int index) noexcept
{
    return permutations[static_cast<std::size_t> (std::clamp (index, 0, 3))].data();
}

//==============================================================================
void ValueNoise::init (int newSeed) noexcept
{
    seed = newSeed;
    persistence = 0.5f;
    scale = 10.0f;
    detail = 1.0f;
    octaveCount = 4;
    recompute();
}

void ValueNoise::recompute() noexcept
{
    // Cleared first, so that the early returns below leave a noise that samples 0 and no stale
    // octave survives a lower octave count.
    for (int i = 0; i < maxOctaves; ++i)
    {
        period[i] = 0;
        amplitude[i] = 0.0f;
        frequency[i] = 0.0f;
    }

    float a = scale / detail;

    if (scale == 0.0f || detail == 0.0f || ! std::isfinite (a) || ! std::isfinite (persistence))
        return;

    // Beyond 2^23 the period growth below would overflow an int within eight octaves.
    if (std::abs (a) > 8388608.0f)
        return;

    // The first period is a whole number of at least 2. When the quotient is smaller, a becomes
    // the ratio that makes up for it: scale 10 and detail 10 give b = 2 and a = 0.5, hence a first
    // frequency of 2 / 10 x 0.5 = 0.1.
    int b = std::max (2, static_cast<int> (a));
    a = a < static_cast<float> (b) ? a / static_cast<float> (b) : 1.0f;

    float c = 1.0f;
    float sum = 0.0f;

    for (int i = 0; i < octaveCount; ++i)
    {
        period[i] = b;
        amplitude[i] = c;
        frequency[i] = static_cast<float> (b) / scale * a;
        // Truncation makes the growth slightly uneven: a first period of 4 is followed by 7, 13,
        // 25, 49, 96 and 189.
        const int d = static_cast<int> (b * 1.97);
        b = d > b ? d : b + 1;
        sum += c;
        c *= persistence;
    }

    // Exceeds 1 only when a negative persistence alternates the signs. The 1024 limit below bounds
    // an octave sum to about 1024 x 65535 = 67 million, well inside an int.
    float absoluteTotal = 0.0f;

    if (sum != 0.0f)
        for (int i = 0; i < octaveCount; ++i)
        {
            amplitude[i] /= sum;
            absoluteTotal += std::abs (amplitude[i]);
        }

    // A persistence near -1 cancels the sum; the huge amplitudes would overflow the integer sum.
    if (sum == 0.0f || ! std::isfinite (absoluteTotal) || absoluteTotal > 1024.0f)
        for (int i = 0; i < maxOctaves; ++i)
            amplitude[i] = 0.0f;
}

void ValueNoise::setSevenOctaves() noexcept
{
    octaveCount = 7;
    recompute();
}

void ValueNoise::setDetail (float divisor) noexcept
{
    detail = divisor;
    recompute();
}

void ValueNoise::setPersistence (float newPersistence) noexcept
{
    persistence = newPersistence;
    recompute();
}

void ValueNoise::setScale (float newScale) noexcept
{
    scale = newScale;
    recompute();
}

void ValueNoise::setOctaveCount (int count) noexcept
{
    // Raising the count past that of the last recompute adds octaves of amplitude 0; lowering it
    // leaves amplitudes normalised for the old count, so they no longer total 1.
    octaveCount = std::clamp (count, 0, maxOctaves);
}

float ValueNoise::latticeValue (float px, float py) const noexcept
{
    float fx = 0.0f, fy = 0.0f;
    const auto gx = latticeCell (px, fx);
    const auto gy = latticeCell (py, fy);
    // Hashing the row first leaves one key per row, so two keys serve all four corners of the
    // cell.
    const auto t = rowKey (seed, gy);
    const auto u = rowKey (seed, static_cast<std::uint16_t> (gy + 1));
    return interpolateCell (t, u, gx, smooth (fx), smooth (fy));
}

float ValueNoise::sample (float x, float y) const noexcept
{
    int sum = 0;

    for (int i = 0; i < octaveCount; ++i)
    {
        const float f = frequency[i];
        const float value = latticeValue (f * x, f * y);
        // The running sum is truncated after each octave, so the exact result depends on octave
        // order. fillMaskWithNoise uses the same arithmetic; change both together.
        sum = static_cast<int> (value * amplitude[i] + static_cast<float> (sum));
    }

    // Needs 64 bits: a full sum of 65535 gives 65535 x 65537 = 2^32 - 1, past the range of an int.
    return static_cast<float> (static_cast<double> (static_cast<std::int64_t> (sum) * 65537) / 4294967296.0);
}

//==============================================================================
bool fillMaskWithNoise (KwImageAlphaByte& mask, float a, float b, int seed, int offsetX, int offsetY)
{
    if (! mask.isValid())
        return true;

    const float g = a / 15.0f * b;

    if (g == 0.0f || ! std::isfinite (g))
    {
        mask.fill (0);
        return true;
    }

    ValueNoise noise;
    // init comes first because it resets every setting. The setters after it may run in any order,
    // as each rebuilds all octaves from the stored values.
    noise.init (seed);
    noise.setDetail (5.0f);
    noise.setScale (20.0f);
    noise.setSevenOctaves();
    noise.setPersistence (0.75f);

    const int width = mask.getWidth();
    const int octaves = noise.getOctaveCount();

    return ParallelRows::run (mask.getHeight(), [&] (int, int y0, int y1)
    {
        // Allocated inside the band, so no two bands share a sum buffer.
        std::vector<int> sums (static_cast<std::size_t> (width));
        int* __restrict rowSums = sums.data();

        for (int y = y0; y < y1; ++y)
        {
            std::fill (sums.begin(), sums.end(), 0);
            // Added in 64 bits, so a large offset cannot overflow an int before the conversion.
            const auto rowPosition = static_cast<float> (static_cast<std::int64_t> (y) + offsetY);

            for (int octave = 0; octave < octaves; ++octave)
            {
                const float f = noise.getFrequency (octave);
                const float m = noise.getAmplitude (octave);
                float fy = 0.0f;
                // Dividing by g stretches the pattern: doubling g doubles the size of its
                // features.
                const auto gy = latticeCell (rowPosition * f / g, fy);
                const auto t = rowKey (seed, gy);
                const auto u = rowKey (seed, static_cast<std::uint16_t> (gy + 1));
                const float sy = smooth (fy);

                for (int x = 0; x < width; ++x)
                {
                    float fx = 0.0f;
                    const auto columnPosition = static_cast<float> (static_cast<std::int64_t> (x) + offsetX);
                    const auto gx = latticeCell (columnPosition * f / g, fx);
                    const float value = interpolateCell (t, u, gx, smooth (fx), sy);
                    rowSums[x] = static_cast<int> (value * m + static_cast<float> (rowSums[x]));
                }
            }

            std::uint8_t* __restrict out = mask.getRowPointer (y);

            for (int x = 0; x < width; ++x)
                out[x] = static_cast<std::uint8_t> (std::clamp (rowSums[x] / 257, 0, 255));
        }
    });
}
