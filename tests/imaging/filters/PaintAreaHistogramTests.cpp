#include "imaging/filters/PaintAreaFilter.h"
#include "imaging/filters/PaintAreaHistogram.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelColour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
    using namespace PaintAreaHistogram;

    struct Pixel { int lum; std::uint32_t argb; };

    /** One window's plain histogram, as pickHistogramColour reads it. */
    struct PlainHistogram
    {
        std::int32_t counts[256] = {}, red[256] = {}, green[256] = {}, blue[256] = {};

        void change (const Pixel& p, int sign)
        {
            counts[p.lum] += sign;
            red[p.lum] += sign * static_cast<int> ((p.argb >> 8) & 0xff);
            green[p.lum] += sign * static_cast<int> ((p.argb >> 16) & 0xff);
            blue[p.lum] += sign * static_cast<int> (p.argb >> 24);
        }
    };

    /** A pair pick case: the pixels each window gets, then those each loses again. */
    struct PairCase
    {
        std::string what;
        std::vector<Pixel> upper, lower, upperLeaves, lowerLeaves;
        int maxCount = 400;     // the window size the weight table is made for
    };

    /** Pixels in memory order A, R, G, B, as the filter's planes hold them (alpha becomes 1 there). */
    Pixel pixel (int lum, int red, int green, int blue)
    {
        return { lum, PixelColour::pack (1, red, green, blue) };
    }

    std::vector<Pixel> randomPixels (int count, int lumFirst, int lumSpread, std::uint32_t seed)
    {
        std::mt19937 random (seed);
        std::vector<Pixel> pixels;

        for (int i = 0; i < count; ++i)
            pixels.push_back (pixel (lumFirst + static_cast<int> (random() % static_cast<std::uint32_t> (lumSpread)),
                                     static_cast<int> (random() & 0xff), static_cast<int> (random() & 0xff), static_cast<int> (random() & 0xff)));

        return pixels;
    }

    std::vector<Pixel> repeated (const Pixel& p, int count) { return std::vector<Pixel> (static_cast<std::size_t> (count), p); }

    std::vector<Pixel> joined (std::vector<Pixel> a, const std::vector<Pixel>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    std::vector<PairCase> pairCases()
    {
        const auto many = randomPixels (300, 0, 256, 1);
        const auto grey = repeated (pixel (90, 80, 95, 110), 7);

        return {
            { "both windows empty", {}, {}, {}, {} },
            { "one bin each", grey, repeated (pixel (200, 255, 190, 180), 3), {}, {} },
            { "upper empty", {}, many, {}, {} },
            { "lower empty", many, {}, {}, {} },
            { "disjoint luminance ranges", randomPixels (120, 0, 60, 2), randomPixels (90, 180, 76, 3), {}, {} },
            { "overlapping windows", many, joined (randomPixels (250, 0, 256, 4), grey), {}, {} },
            { "bins emptied by leaving pixels", joined (many, grey), joined (grey, randomPixels (40, 100, 30, 5)), grey, grey },
            { "every pixel left again", grey, grey, grey, grey },
            { "counts beyond the weight table", joined (repeated (pixel (12, 30, 60, 90), 1700), randomPixels (100, 0, 256, 6)),
              joined (repeated (pixel (250, 255, 255, 255), 1600), many), {}, {}, 2000 },
            { "window as large as the table allows", repeated (pixel (40, 9, 8, 7), 1500), joined (repeated (pixel (41, 1, 2, 3), 1499), grey),
              {}, {}, 1500 },
        };
    }

    /** The pair pick's bytes for both windows equal pickHistogramColour's for each alone. */
    void expectPairPickMatchesPlain (PairPick pick, const char* path)
    {
        for (const auto& c : pairCases())
        {
            auto histogram = std::make_unique<PairHistogram>();
            histogram->clear();
            PlainHistogram plainUpper, plainLower;

            for (const auto& p : c.upper) { histogram->add<0> (p.lum, p.argb); plainUpper.change (p, 1); }
            for (const auto& p : c.lower) { histogram->add<1> (p.lum, p.argb); plainLower.change (p, 1); }
            for (const auto& p : c.upperLeaves) { histogram->remove<0> (p.lum, p.argb); plainUpper.change (p, -1); }
            for (const auto& p : c.lowerLeaves) { histogram->remove<1> (p.lum, p.argb); plainLower.change (p, -1); }

            WeightTable weights (c.maxCount);

            // Twice: the second pick runs on the marks the first one cleaned up.
            for (int round = 0; round < 2; ++round)
            {
                std::uint8_t upper[4] = { 17, 1, 2, 3 }, lower[4] = { 18, 4, 5, 6 };
                pick (*histogram, weights, upper, lower);

                std::uint8_t expectedUpper[4] = { 17, 0, 0, 0 }, expectedLower[4] = { 18, 0, 0, 0 };
                pickHistogramColour (plainUpper.counts, plainUpper.red, plainUpper.green, plainUpper.blue, 8.0f, expectedUpper);
                pickHistogramColour (plainLower.counts, plainLower.red, plainLower.green, plainLower.blue, 8.0f, expectedLower);

                EXPECT_EQ (std::memcmp (upper, expectedUpper, 4), 0) << path << ", " << c.what << ", upper, round " << round;
                EXPECT_EQ (std::memcmp (lower, expectedLower, 4), 0) << path << ", " << c.what << ", lower, round " << round;
            }
        }
    }

    /** Holds choosePairPick() to a path for the life of the object. */
    struct ScopedPickLimit
    {
        explicit ScopedPickLimit (PickPath path) { limitPickForTests (path); }
        ~ScopedPickLimit() { unlimitPickForTests(); }
    };

    const char* nameOf (PickPath path)
    {
        return path == PickPath::avx512 ? "AVX-512" : path == PickPath::avx ? "AVX" : "SSE2";
    }
}

TEST (PaintAreaHistogram, PairPickGivesThePlainPicksBytes)
{
    for (auto path : { PickPath::sse2, PickPath::avx })
    {
        if (path > fastestPickPath())
        {
            std::cout << "this processor has no " << nameOf (path) << " pick\n";
            continue;
        }

        ScopedPickLimit limit (path);
        expectPairPickMatchesPlain (choosePairPick(), nameOf (path));
    }
}

TEST (PaintAreaHistogram, GroupPickGivesThePairPicksBytes)
{
    // Each pair of the group gets one of the pair cases, in turn, so that the group's bins mix
    // empty, sparse, disjoint and table-busting windows; every path's group pick must give each
    // pair the bytes the plain pick gives each window.
    const auto cases = pairCases();

    for (auto path : { PickPath::sse2, PickPath::avx, PickPath::avx512 })
    {
        if (path > fastestPickPath())
            continue;

        ScopedPickLimit limit (path);
        const auto pick = chooseGroupPick();

        for (std::size_t first = 0; first < cases.size(); ++first)
        {
            auto pairs = std::make_unique<PairHistogram[]> (pairsPerGroup);
            std::vector<PlainHistogram> plain (2 * pairsPerGroup);
            int maxCount = 0;

            for (std::size_t k = 0; k < pairsPerGroup; ++k)
            {
                const auto& c = cases[(first + k) % cases.size()];
                auto& h = pairs[k];
                h.clear();
                maxCount = std::max (maxCount, c.maxCount);

                for (const auto& p : c.upper) { h.add<0> (p.lum, p.argb); plain[2 * k].change (p, 1); }
                for (const auto& p : c.lower) { h.add<1> (p.lum, p.argb); plain[2 * k + 1].change (p, 1); }
                for (const auto& p : c.upperLeaves) { h.remove<0> (p.lum, p.argb); plain[2 * k].change (p, -1); }
                for (const auto& p : c.lowerLeaves) { h.remove<1> (p.lum, p.argb); plain[2 * k + 1].change (p, -1); }
            }

            WeightTable weights (maxCount);

            for (int round = 0; round < 2; ++round)
            {
                std::uint8_t colours[2 * pairsPerGroup][4];
                std::uint8_t* out[2 * pairsPerGroup];

                for (int w = 0; w < 2 * pairsPerGroup; ++w)
                {
                    colours[w][0] = static_cast<std::uint8_t> (40 + w);
                    colours[w][1] = colours[w][2] = colours[w][3] = 7;
                    out[w] = colours[w];
                }

                pick (pairs.get(), weights, out);

                for (std::size_t w = 0; w < 2 * pairsPerGroup; ++w)
                {
                    std::uint8_t expected[4] = { static_cast<std::uint8_t> (40 + w), 0, 0, 0 };
                    const auto& p = plain[w];
                    pickHistogramColour (p.counts, p.red, p.green, p.blue, 8.0f, expected);
                    EXPECT_EQ (std::memcmp (colours[w], expected, 4), 0)
                        << nameOf (path) << ", first case " << first << ", window " << w << ", round " << round;
                }
            }
        }
    }
}

TEST (PaintAreaHistogram, FusedDivisionGivesTheQuotientsBitsForEveryCount)
{
    // The AVX-512 pick divides each bin's (sum x weight) by its count with the count's
    // reciprocal and one fused correction. The numerators are 0 or at least (1 / 1500)^8, far
    // from underflow, and far below overflow; scaling one by a power of two scales every step
    // exactly. So every significand against every count the table holds is the whole proof.
    if (fastestPickPath() != PickPath::avx512)
        GTEST_SKIP() << "this processor has no AVX-512 pick";

    std::atomic<int> failingCounts { 0 }, lastFailing { 0 };

    ParallelRows::run (WeightTable::tableLimit, [&] (int, int first, int end)
    {
        for (int count = first + 1; count <= end; ++count)
            if (fusedQuotientMismatchesForTests (count, 0, 1u << 23) != 0)
            {
                ++failingCounts;
                lastFailing = count;
            }
    });

    EXPECT_EQ (failingCounts.load(), 0) << "quotients by " << lastFailing.load() << " and others differ from the division's";
    EXPECT_EQ (fusedQuotientMismatchesForTests (0, 0, 16), -1);
    EXPECT_EQ (fusedQuotientMismatchesForTests (WeightTable::tableLimit + 1, 0, 16), -1);
}
