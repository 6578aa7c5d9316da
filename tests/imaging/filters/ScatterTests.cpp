#include "imaging/filters/Scatter.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace
{
    using Mask = KwRef<KwImageAlphaByte>;

    Mask makeStripes (int w, int h)
    {
        auto mask = KwImageAlphaByte::create (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mask->getRowPointer (y)[x] = ((x / 3 + y / 5) % 2) != 0 ? 255 : 0;

        return mask;
    }

    Mask scattered (const KwImageAlphaByte& source, float distance, std::uint64_t seed, int bands)
    {
        auto mask = source.createCopy();
        RenderRandom random (seed);
        scatterRandomly (*mask, distance, random, bands);
        return mask;
    }
}

TEST (Scatter, SameSeedGivesSameMaskForAnyBandCount)
{
    // 300 rows with distance 5: several chunks of each parity, so bands really run at once.
    const auto source = makeStripes (97, 300);

    for (float distance : { 1.4f, 5.0f, 40.0f })
    {
        const auto one = scattered (*source, distance, 1234, 1);
        EXPECT_FALSE (TestPictures::sameBytes (*one, *source)) << distance;

        for (int bands : { 5, 8 })
            EXPECT_TRUE (TestPictures::sameBytes (*one, *scattered (*source, distance, 1234, bands))) << distance << ", " << bands << " bands";

        EXPECT_FALSE (TestPictures::sameBytes (*one, *scattered (*source, distance, 1235, 1))) << distance;
    }
}

// Eight pixels at a time (where the processor can) and one at a time give the same bytes:
// distances below and above one pixel, large and negative ones, widths around the group of eight.
TEST (Scatter, WideAndPlainPathsGiveTheSameBytes)
{
    for (const float distance : { 0.73f, 1.0f, 2.93f, 7.5f, 40.0f, -3.0f, 1000.0f, 1.0e30f })
        for (const auto& size : { std::make_pair (1501, 131), std::make_pair (8, 70), std::make_pair (13, 9), std::make_pair (1, 40) })
        {
            const auto source = makeStripes (size.first, size.second);
            refuseWideScatterForTests (true);
            const auto plain = scattered (*source, distance, 77, 0);
            refuseWideScatterForTests (false);
            const auto wide = scattered (*source, distance, 77, 0);
            EXPECT_TRUE (TestPictures::sameBytes (*plain, *wide)) << distance << " on " << size.first << "x" << size.second;
        }
}

TEST (Scatter, MovesValuesOnlyWithinReach)
{
    // One bright pixel on black: its value lands within ceil(D) of where it was (or travels on
    // in raster order, which only moves it forward in a later row or column), and no new value appears.
    auto mask = KwImageAlphaByte::create (64, 64);
    mask->getRowPointer (32)[32] = 200;
    RenderRandom random (7);
    scatterRandomly (*mask, 2.0f, random, 3);

    std::set<int> values;
    int firstRow = 64;

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            values.insert (mask->getRowPointer (y)[x]);
            if (mask->getRowPointer (y)[x] != 0)
                firstRow = std::min (firstRow, y);
        }

    EXPECT_TRUE (values == std::set<int> ({ 0 }) || values == std::set<int> ({ 0, 200 }));
    EXPECT_GE (firstRow, 30);
}

TEST (Scatter, HarmlessDistancesAndSizes)
{
    const auto source = makeStripes (40, 30);
    EXPECT_TRUE (TestPictures::sameBytes (*source, *scattered (*source, 0.0f, 5, 0)));

    for (float distance : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        EXPECT_TRUE (TestPictures::sameBytes (*source, *scattered (*source, distance, 5, 0)));

    // Huge moves all fall outside; negative distances work like positive ones.
    scattered (*source, 1.0e30f, 5, 4);
    scattered (*source, -3.0f, 5, 4);

    for (auto size : { std::make_pair (1, 1), std::make_pair (1, 500), std::make_pair (500, 1) })
        scattered (*makeStripes (size.first, size.second), 3.0f, 9, 4);

    KwImageAlphaByte empty;
    RenderRandom random (1);
    scatterRandomly (empty, 3.0f, random);
}

TEST (RenderRandom, UnitFloatsStayBelowOne)
{
    RenderRandom random (99);
    float lowest = 1.0f, highest = 0.0f;

    for (int i = 0; i < 100000; ++i)
    {
        const float f = random.nextUnitFloat();
        lowest = std::min (lowest, f);
        highest = std::max (highest, f);
    }

    EXPECT_GE (lowest, 0.0f);
    EXPECT_LT (lowest, 0.001f);
    EXPECT_LE (highest, 0.9999999f);
    EXPECT_GT (highest, 0.999f);
}
