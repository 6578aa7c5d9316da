/*
 * Tests the value noise from its hash up to whole masks. The permutation tables feed noiseHash16,
 * whose results become lattice corner values; ValueNoise blends those and adds several octaves,
 * and fillMaskWithNoise turns such a sum into bytes. The tests rebuild each stage from the one
 * below it and compare. They also require zeros for settings that give no usable noise, and the
 * same mask for any band count tried.
 */
#include "imaging/filters/ValueNoise.h"

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/ParallelRows.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
    // Caps the band count while it lives, then sets the cap to 0 so that later code does not
    // inherit it.
    struct MaxBandsGuard
    {
        explicit MaxBandsGuard (int n) { ParallelRows::setMaxBands (n); }
        ~MaxBandsGuard() { ParallelRows::setMaxBands (0); }
    };

    KwRef<KwImageAlphaByte> noiseMask (int w, int h, float a, float b, int seed, int ox, int oy)
    {
        auto mask = KwImageAlphaByte::create (w, h);
        fillMaskWithNoise (*mask, a, b, seed, ox, oy);
        return mask;
    }
}

TEST (ValueNoise, HashTablesArePermutationsAndHashCombinesByXor)
{
    for (int t = 0; t < 4; ++t)
    {
        // 256 distinct entries mean that no value is repeated, so a lookup does not merge two
        // different indices.
        const auto* table = noisePermutationTable (t);
        std::set<int> seen (table, table + 256);
        EXPECT_EQ (seen.size(), 256u) << "table " << t;
    }

    // The hash of a pair depends on a ^ b alone, so swapping the two arguments gives the same
    // result.
    for (std::uint16_t a : { std::uint16_t (0), std::uint16_t (1), std::uint16_t (513), std::uint16_t (65535) })
        for (std::uint16_t b : { std::uint16_t (0), std::uint16_t (7), std::uint16_t (40000) })
            EXPECT_EQ (noiseHash16 (a, b), noiseHash16 (static_cast<std::uint16_t> (a ^ b)));

    const auto* T0 = noisePermutationTable (0);
    const auto* T1 = noisePermutationTable (1);
    const auto* T2 = noisePermutationTable (2);
    const auto* T3 = noisePermutationTable (3);
    const int v = 0x3a5c, l = 0x5c, h = 0x3a;
    // Each byte of the result depends on both bytes of the input: one is looked up, combined by
    // XOR with the other, and looked up again. T3 supplies the high byte and T2 the low one.
    EXPECT_EQ (noiseHash16 (static_cast<std::uint16_t> (v)), T3[T0[l] ^ h] * 256 + T2[T1[h] ^ l]);
}

TEST (ValueNoise, OctaveLayoutFollowsScaleDetailAndPersistence)
{
    struct Case { float scale, detail; int octaves; std::vector<int> periods; float aFactor; };
    // Here a is scale / detail and b is the first period, a whole number no lower than 2 in these
    // cases. Each period is truncated before the next is derived: 10 x 1.97 = 19.7 gives 19, then
    // 19 x 1.97 = 37.43 gives 37.
    const Case cases[] = {
        // a = 10 >= b = 10: factor 1; periods grow by int(b x 1.97)
        { 10.0f, 1.0f, 4, { 10, 19, 37, 72 }, 1.0f },
        // a = 4: the set-up of fillMaskWithNoise
        { 20.0f, 5.0f, 7, { 4, 7, 13, 25, 49, 96, 189 }, 1.0f },
        // a = 1 < b = 2: factor a / b = 0.5; int(2 x 1.97) = 3
        { 1.0f, 1.0f, 4, { 2, 3, 5, 9 }, 0.5f },
        // a = 2.5, b = 2: factor 1
        { 5.0f, 2.0f, 2, { 2, 3 }, 1.0f },
    };

    for (const auto& c : cases)
    {
        ValueNoise noise;
        noise.init (3);
        noise.setScale (c.scale);
        noise.setDetail (c.detail);
        if (c.octaves == 7)
            noise.setSevenOctaves();
        noise.setOctaveCount (c.octaves);
        noise.recompute();

        float sum = 0, expectedAmp = 1, ampTotal = 0;
        // Amplitudes halve from octave to octave and are divided by their total. Four octaves
        // total 1.875, so the first gets 1 / 1.875 = 0.533.
        for (int i = 0; i < c.octaves; ++i) { ampTotal += expectedAmp; expectedAmp *= 0.5f; }
        expectedAmp = 1;

        for (int i = 0; i < c.octaves; ++i)
        {
            EXPECT_EQ (noise.getPeriod (i), c.periods[static_cast<std::size_t> (i)]) << "scale " << c.scale << " octave " << i;
            EXPECT_FLOAT_EQ (noise.getFrequency (i), static_cast<float> (c.periods[static_cast<std::size_t> (i)]) / c.scale * c.aFactor);
            EXPECT_FLOAT_EQ (noise.getAmplitude (i), expectedAmp / ampTotal);
            sum += noise.getAmplitude (i);
            expectedAmp *= 0.5f;
        }
        EXPECT_NEAR (sum, 1.0f, 1e-6f);
    }
}

TEST (ValueNoise, SamplesAreDeterministicBoundedAndSmooth)
{
    ValueNoise a, b, other;
    a.init (42);
    b.init (42);
    other.init (43);

    int differing = 0;
    float lo = 1, hi = 0;

    for (int i = 0; i < 2000; ++i)
    {
        // Runs from -300 to about 1161, so negative coordinates are sampled too.
        const float x = static_cast<float> (i) * 0.731f - 300.0f;
        const float y = static_cast<float> (i % 97) * 1.37f;
        const float s = a.sample (x, y);
        EXPECT_EQ (s, b.sample (x, y));
        differing += s != other.sample (x, y) ? 1 : 0;
        lo = std::min (lo, s);
        hi = std::max (hi, s);

        // Smoothstep interpolation: a step of 1/1000 of the finest period moves the value a little.
        EXPECT_NEAR (a.sample (x + 0.001f, y), s, 0.01f);
    }

    // Another seed must change nearly every sample; a few equal values out of 2000 are tolerated.
    EXPECT_GT (differing, 1900);
    EXPECT_GE (lo, 0.0f);
    EXPECT_LE (hi, 1.0f);
    // Without a minimum spread, a constant result would pass the range checks above.
    EXPECT_GT (hi - lo, 0.3f);
}

TEST (ValueNoise, OneOctaveOnALatticePointIsTheCornerHash)
{
    ValueNoise noise;
    noise.init (1234);
    noise.setOctaveCount (1);
    noise.recompute();
    ASSERT_FLOAT_EQ (noise.getAmplitude (0), 1.0f);

    // Frequency 1 (period 10 / scale 10): integer positions sit on lattice points.
    ASSERT_FLOAT_EQ (noise.getFrequency (0), 1.0f);

    // Negative and large positions wrap to 16 bits before hashing: -3 becomes 65533 and 70000
    // becomes 4464. They are not reduced by the period of 10.
    for (int gx : { 0, 5, -3, 70000 })
        for (int gy : { 0, 9, -1 })
        {
            // The row is hashed with the seed first, then the seed is added again, wrapping at 16
            // bits, before the column is hashed in.
            const auto t = static_cast<std::uint16_t> (noiseHash16 (static_cast<std::uint16_t> (1234), static_cast<std::uint16_t> (gy)) + 1234);
            const int corner = noiseHash16 (t, static_cast<std::uint16_t> (gx));
            // Multiplying by 65537 repeats the 16 bits in both halves of a 32-bit number, which is
            // then divided by 2^32. The product can reach 4294967295, too large for a 32-bit int,
            // hence the 64-bit cast.
            const float expected = static_cast<float> (static_cast<double> (static_cast<std::int64_t> (corner) * 65537) / 4294967296.0);
            EXPECT_EQ (noise.sample (static_cast<float> (gx), static_cast<float> (gy)), expected) << gx << "," << gy;
        }
}

TEST (ValueNoise, DegenerateSettingsSampleZeroWithoutFaults)
{
    auto samplesZero = [] (const ValueNoise& n)
    {
        // The coordinates include NaN and infinity, so unusable settings must give 0 whatever the
        // position.
        for (float x : { 0.0f, 1.5f, -7.25f, 1e30f, NAN, INFINITY })
            if (n.sample (x, 3.5f) != 0.0f)
                return false;
        return true;
    };

    ValueNoise none;
    none.init (5);
    none.setOctaveCount (0);
    EXPECT_TRUE (samplesZero (none));

    ValueNoise zeroDetail;
    zeroDetail.init (5);
    zeroDetail.setDetail (0.0f);
    EXPECT_TRUE (samplesZero (zeroDetail));

    ValueNoise zeroScale;
    zeroScale.init (5);
    zeroScale.setScale (0.0f);
    EXPECT_TRUE (samplesZero (zeroScale));

    ValueNoise cancelling;                // 1 - 1 + 1 - 1 = 0: the normalising sum vanishes
    cancelling.init (5);
    cancelling.setPersistence (-1.0f);
    EXPECT_TRUE (samplesZero (cancelling));

    ValueNoise nanPersistence;
    nanPersistence.init (5);
    nanPersistence.setPersistence (NAN);
    EXPECT_TRUE (samplesZero (nanPersistence));

    ValueNoise hugeScale;
    hugeScale.init (5);
    hugeScale.setScale (1e30f);
    EXPECT_TRUE (samplesZero (hugeScale));

    // Recovering settings bring the noise back.
    zeroDetail.setDetail (1.0f);
    // There is no call to recompute() here, so setDetail has to take effect by itself, even after
    // samples were taken with the unusable value.
    EXPECT_FALSE (samplesZero (zeroDetail));

    // Extreme but valid coordinates stay in range.
    ValueNoise normal;
    normal.init (5);
    for (float x : { 1e30f, -1e30f, NAN, INFINITY, -INFINITY })
    {
        // NaN fails both comparisons, so these checks also prove that the result is a number.
        const float s = normal.sample (x, x);
        EXPECT_GE (s, 0.0f);
        EXPECT_LE (s, 1.0f);
    }
}

TEST (ValueNoise, FillMaskMatchesPerPixelSumAndShiftsWithOffset)
{
    const auto mask = noiseMask (40, 30, 3.0f, 5.0f, 77, 11, -4);

    ValueNoise noise;
    noise.init (77);
    noise.setDetail (5.0f);
    noise.setScale (20.0f);
    noise.setSevenOctaves();
    noise.setPersistence (0.75f);
    // The coordinates are divided by g, so a larger third argument of noiseMask stretches the
    // pattern. Here g is 3 / 15 x 5 = 1.
    const float g = 3.0f / 15.0f * 5.0f;

    int distinct = 0;
    std::set<int> values;

    for (int y = 0; y < 30; y += 7)
        for (int x = 0; x < 40; x += 3)
        {
            int sum = 0;
            for (int o = 0; o < noise.getOctaveCount(); ++o)
            {
                const float f = noise.getFrequency (o);
                const float v = noise.latticeValue (static_cast<float> (x + 11) * f / g, static_cast<float> (y - 4) * f / g);
                // The sum is cut to a whole number after each octave. Adding in float and
                // truncating once at the end could give a different byte.
                sum = static_cast<int> (v * noise.getAmplitude (o) + static_cast<float> (sum));
            }
            // Dividing by 257 maps 0 to 65535 onto 0 to 255, since 65535 / 257 = 255.
            EXPECT_EQ (mask->getValue (x, y), std::clamp (sum / 257, 0, 255)) << x << "," << y;
            values.insert (mask->getValue (x, y));
        }
    distinct = static_cast<int> (values.size());
    EXPECT_GT (distinct, 10);

    // Moving the offset by (5, 2) moves the pattern by (-5, -2).
    const auto shifted = noiseMask (40, 30, 3.0f, 5.0f, 77, 16, -2);
    // The loops stop at 28 rows and 35 columns so that x + 5 and y + 2 stay inside the 40 x 30
    // mask.
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 35; ++x)
            ASSERT_EQ (shifted->getValue (x, y), mask->getValue (x + 5, y + 2));
}

TEST (ValueNoise, FillMaskIsTheSameForAnyBandCountAndGuardsZeroSize)
{
    KwRef<KwImageAlphaByte> single;
    {
        // Lives only in this block, so the second mask is made without the cap of one band.
        MaxBandsGuard one (1);
        single = noiseMask (301, 257, 15.0f, 1.0f, 9, 0, 0);
    }
    const auto banded = noiseMask (301, 257, 15.0f, 1.0f, 9, 0, 0);
    EXPECT_TRUE (TestPictures::sameBytes (*single, *banded));

    // A zero, NaN or infinite size must clear the mask; the fill of 200 shows that the zeros are
    // really written.
    for (auto [a, b] : { std::pair { 0.0f, 4.0f }, { 3.0f, 0.0f }, { NAN, 1.0f }, { INFINITY, 1.0f } })
    {
        auto mask = KwImageAlphaByte::create (8, 8);
        mask->fill (200);
        fillMaskWithNoise (*mask, a, b, 1, 0, 0);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (mask->getData()[i], 0);
    }

    KwImageAlphaByte empty;
    // An empty mask must be accepted and stay empty.
    fillMaskWithNoise (empty, 1.0f, 1.0f, 1, 0, 0);
    EXPECT_FALSE (empty.isValid());
}
