#include "imaging/filters/PaintAreaFilter.h"
#include "imaging/filters/PaintAreaHistogram.h"
#include "imaging/pixels/PixelColour.h"

#include <gtest/gtest.h>

#include <cstring>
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

    /** Refuses the 256-bit pick for the life of the object. */
    struct ScopedAvxRefusal
    {
        ScopedAvxRefusal() { refuseAvxForTests (true); }
        ~ScopedAvxRefusal() { refuseAvxForTests (false); }
    };
}

TEST (PaintAreaHistogram, PairPickGivesThePlainPicksBytes)
{
    {
        ScopedAvxRefusal refusal;
        expectPairPickMatchesPlain (choosePairPick(), "SSE2");
    }

    if (! hasAvx())
        GTEST_SKIP() << "this processor has no AVX; only the SSE2 pick was checked";

    expectPairPickMatchesPlain (choosePairPick(), "AVX");
}
