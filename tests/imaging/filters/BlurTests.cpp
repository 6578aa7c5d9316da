/*
 * Checks the mask blurs byte for byte against slow, direct reference versions. The references add
 * up every window from scratch, so they share no shortcut with the code under test, but they must
 * truncate at the same points for the bytes to agree. Box blurs average only the pixels inside the
 * mask, while the Gaussian repeats the edge pixel. Smooth and fractional radii are checked as
 * mixes or repeated passes of boxes. Further tests cover in-place use, flat masks, thresholding
 * and different band counts.
 */
#include "imaging/filters/Blur.h"
#include "imaging/pixels/ParallelRows.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
    using Mask = KwRef<KwImageAlphaByte>;

    /** A mask of noise, or (blocky) of 4 x 3 blocks so that lines hold runs of equal values. */
    Mask makeMask (int w, int h, std::uint32_t seed, bool blocky = false)
    {
        auto mask = KwImageAlphaByte::create (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Dividing x by 4 and y by 3 gives a whole block the same input and so the same
                // value. The arithmetic is unsigned, so overflow wraps in a defined way and the
                // noise is the same on each run.
                std::uint32_t s = (blocky ? std::uint32_t (x / 4) * 7919u + std::uint32_t (y / 3) * 104729u : std::uint32_t (x + y * w)) * 2654435761u + seed;
                s ^= s >> 15; s *= 0x2c1b3c6du; s ^= s >> 12;
                mask->getRowPointer (y)[x] = static_cast<std::uint8_t> (s >> 24);
            }

        return mask;
    }

    /** The window mean over the pixels inside, float division, truncated. */
    std::vector<std::uint8_t> referenceBox (const KwImageAlphaByte& m, int s)
    {
        const int w = m.getWidth(), h = m.getHeight();
        std::vector<std::uint8_t> out;

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The count shrinks at the borders: with s = 1 a corner averages 4 pixels and an
                // inner pixel 9. A sum of 11 over 4 is 2.75 and is stored as 2.
                int sum = 0, count = 0;
                for (int yy = std::max (0, y - s); yy <= std::min (h - 1, y + s); ++yy)
                    for (int xx = std::max (0, x - s); xx <= std::min (w - 1, x + s); ++xx)
                        sum += m.getRowPointer (yy)[xx], ++count;
                out.push_back (static_cast<std::uint8_t> (static_cast<int> (static_cast<float> (sum) / static_cast<float> (count))));
            }

        return out;
    }

    /** The weighted sum of clamped neighbours: columns, then rows. */
    std::vector<std::uint8_t> referenceGaussian (const KwImageAlphaByte& m, const GaussianWeights255& g)
    {
        const int w = m.getWidth(), h = m.getHeight(), n = g.reach;
        std::int64_t total = 0;
        // The integer weights have no fixed sum, so the division has to use their actual total.
        for (int v : g.weights) total += v;

        // Indexing with y * w + x relies on the mask's rows lying next to each other without
        // padding.
        std::vector<std::uint8_t> a (m.getData(), m.getData() + m.getByteCount()), b (a.size());

        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
            {
                std::int64_t acc = 0;
                // Positions outside the mask use the nearest edge pixel, so the divisor stays the
                // full total even at the border.
                for (int i = -n; i <= n; ++i)
                    acc += std::int64_t (g.weights[static_cast<std::size_t> (i + n)]) * a[static_cast<std::size_t> (std::clamp (y + i, 0, h - 1) * w + x)];
                // Truncating to bytes here loses fractions before the second pass, so doing rows
                // first could give other bytes.
                b[static_cast<std::size_t> (y * w + x)] = static_cast<std::uint8_t> (acc / total);
            }

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                std::int64_t acc = 0;
                for (int i = -n; i <= n; ++i)
                    acc += std::int64_t (g.weights[static_cast<std::size_t> (i + n)]) * b[static_cast<std::size_t> (y * w + std::clamp (x + i, 0, w - 1))];
                a[static_cast<std::size_t> (y * w + x)] = static_cast<std::uint8_t> (acc / total);
            }

        return a;
    }

    std::vector<std::uint8_t> bytesOf (const KwImageAlphaByte& mask)
    {
        return { mask.getData(), mask.getData() + mask.getByteCount() };
    }

    /** (o x d + v x (256 - d) + 127) >> 8 per byte, d = int(f x 256). */
    std::vector<std::uint8_t> mixed (const std::vector<std::uint8_t>& v, const std::vector<std::uint8_t>& o, float f)
    {
        // d runs from 0 to 256, so f = 1 returns o exactly. With v = 100, o = 200 and f = 0.75, d
        // is 192 and (38400 + 6400 + 127) >> 8 = 175. Adding 127 rounds to nearest, with an exact
        // half going down.
        const int d = static_cast<int> (f * 256.0f);
        std::vector<std::uint8_t> out (v.size());
        for (std::size_t i = 0; i < v.size(); ++i)
            out[i] = static_cast<std::uint8_t> ((o[i] * d + v[i] * (256 - d) + 127) >> 8);
        return out;
    }

    // Limits the band count for one scope. The destructor sets it back to 0 however the scope
    // ends, so a test cannot leave its limit behind for the next.
    struct BandLimit
    {
        explicit BandLimit (int n) { ParallelRows::setMaxBands (n); }
        ~BandLimit() { ParallelRows::setMaxBands (0); }
    };
}

TEST (Blur, BoxBlurIsTheMeanOfTheWindowInsideTheMask)
{
    struct Case { int w, h; float radius; int s; };
    // The half width s is radius + 0.5 truncated: 0.4 gives 0, a plain copy, 0.5 gives 1 and 2.3
    // gives 2. The 5 x 3 mask with s = 20 has every window covering the whole mask.
    const Case cases[] = {
        { 17, 13, 0.4f, 0 }, { 17, 13, 0.5f, 1 }, { 17, 13, 1.0f, 1 }, { 17, 13, 2.3f, 2 }, { 40, 31, 7.0f, 7 },
        { 1, 1, 3.0f, 3 }, { 1, 9, 2.0f, 2 }, { 9, 1, 2.0f, 2 }, { 5, 3, 20.0f, 20 }, { 300, 120, 4.0f, 4 },
    };

    for (const auto& c : cases)
    {
        const Mask source = makeMask (c.w, c.h, 3);
        KwImageAlphaByte dest;
        ASSERT_TRUE (boxBlurMask (*source.get(), dest, c.radius));
        EXPECT_EQ (bytesOf (dest), referenceBox (*source.get(), c.s)) << c.w << "x" << c.h << " radius " << c.radius;

        // In place gives the same bytes.
        Mask inPlace = source.get()->createCopy();
        // Source and destination are the same object here, so the blur must not read pixels it has
        // already overwritten.
        boxBlurMask (*inPlace.get(), *inPlace.get(), c.radius);
        EXPECT_TRUE (TestPictures::sameBytes (*inPlace.get(), dest));
    }
}

TEST (Blur, SmoothAndFractionalRadii)
{
    const Mask source = makeMask (23, 19, 5);
    const auto& m = *source.get();
    const auto copy = bytesOf (m), box1 = referenceBox (m, 1), box2 = referenceBox (m, 2);

    // Each call gets a new, empty destination, so the blur has to size it and no bytes of an
    // earlier radius can slip through.
    auto smooth = [&] (float r) { KwImageAlphaByte d; EXPECT_TRUE (blurMaskSmooth (m, d, r)); return bytesOf (d); };
    auto fractional = [&] (float r) { KwImageAlphaByte d; EXPECT_TRUE (blurMaskFractional (m, d, r)); return bytesOf (d); };

    // Whole radii are plain boxes; 2 is a 5 x 5 window at every level.
    EXPECT_EQ (fractional (2.0f), box2);
    EXPECT_EQ (smooth (2.0f), box2);
    EXPECT_EQ (smooth (0.0f), copy);
    EXPECT_EQ (fractional (-1.0f), copy);

    // Below 3 the fraction mixes the neighbouring boxes (0 meaning a copy).
    EXPECT_EQ (smooth (0.5f), mixed (copy, box1, 0.5f));
    // The fraction is the share of the larger box: 1.75 takes 0.25 of radius 1 and 0.75 of radius
    // 2.
    EXPECT_EQ (smooth (1.75f), mixed (box1, box2, 0.75f));

    // The wet-edge radius: a 3 x 3 and a 5 x 5 box mixed 1 : 3.
    EXPECT_EQ (fractional (1.75f), mixed (box1, box2, 0.75f));

    // From 3 upwards two passes of radius / 2 (3 / 2 + 0.5 gives a 5 x 5 window).
    KwImageAlphaByte once;
    boxBlurMask (m, once, 2.0f);
    // The second box runs on the truncated bytes of the first pass, not on the source.
    EXPECT_EQ (smooth (3.0f), referenceBox (once, 2));

    // A fractional radius above 3 mixes two smooth blurs.
    KwImageAlphaByte lower, upper;
    blurMaskSmooth (m, lower, 3.0f);
    blurMaskSmooth (m, upper, 4.0f);
    // 3.25 lies between the whole radii 3 and 4, so the upper blur gets a share of 0.25.
    EXPECT_EQ (fractional (3.25f), mixed (bytesOf (lower), bytesOf (upper), 0.25f));
}

TEST (Blur, ConstantMasksStayConstant)
{
    // The size is odd and small, so radius 40 reaches past every border. An average that counted
    // outside pixels as 0 would darken the edges and fail here.
    KwImageAlphaByte flat (31, 17);
    flat.fill (173);
    const auto expected = bytesOf (flat);

    for (float r : { 0.5f, 1.75f, 2.0f, 6.5f, 40.0f })
    {
        KwImageAlphaByte a, b, c;
        boxBlurMask (flat, a, r);
        blurMaskSmooth (flat, b, r);
        blurMaskFractional (flat, c, r);
        EXPECT_EQ (bytesOf (a), expected) << r;
        EXPECT_EQ (bytesOf (b), expected) << r;
        EXPECT_EQ (bytesOf (c), expected) << r;
    }

    // Every weighted sum is 173 x total, and dividing by the total gives back 173 exactly.
    KwImageAlphaByte gauss (flat);
    gaussianBlurMaskRunLength (gauss, 4.0);
    EXPECT_EQ (bytesOf (gauss), expected);
}

TEST (Blur, GaussianWeightsAndRunLengths)
{
    // sigma 1: reach ceil(sqrt(2 ln 255)) = 4, weights int(exp(-i^2 / 2) x 255).
    const auto g = buildGaussianWeights255 (1.0);
    EXPECT_EQ (g.reach, 4);
    // The products are 255, 154.7, 34.5, 2.8 and 0.09 for i = 0 to 4, each truncated, so the
    // outermost weights are 0. Together they make 635, not 255.
    EXPECT_EQ (g.weights, (std::vector<int> { 0, 2, 34, 154, 255, 154, 34, 2, 0 }));
    EXPECT_TRUE (buildGaussianWeights255 (0.0).weights.empty());

    // Each entry counts the equal values from its own position to the end of the run, not the
    // whole run, so the three 5s give 3, 2, 1. Starting in the middle of a run therefore needs no
    // search.
    const std::uint8_t line[] = { 5, 5, 5, 2, 2, 9 };
    RunLengthEntry runs[6];
    runLengthsToEnd (line, runs, 6);
    const int lengths[] = { 3, 2, 1, 2, 1, 1 };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (runs[i].length, lengths[i]) << i;
        EXPECT_EQ (runs[i].value, line[i]) << i;
    }
}

TEST (Blur, RunLengthGaussianEqualsTheWeightedSumOfClampedNeighbours)
{
    // Blocky masks hold long runs and noise holds mostly short ones. The masks one pixel wide or
    // high make nearly every neighbour a clamped one.
    struct Case { int w, h; double radius; bool blocky; };
    const Case cases[] = {
        { 29, 21, 2.0, true }, { 29, 21, 2.0, false }, { 13, 40, 7.5, true }, { 1, 9, 3.0, false }, { 9, 1, 3.0, true }, { 1, 1, 2.0, false },
    };

    for (const auto& c : cases)
    {
        const Mask source = makeMask (c.w, c.h, 11, c.blocky);
        KwImageAlphaByte mask (*source.get());
        gaussianBlurMaskRunLength (mask, c.radius);

        // Picks sigma so that the bell curve falls to 1/255 at distance 1.35 x radius + 1. For
        // radius 2 that is 3.7 / 3.33, about 1.11. It must match the formula inside the blur, or
        // the reference uses other weights.
        const double sigma = (std::abs (c.radius * 1.35) + 1.0) / std::sqrt (-2.0 * std::log (1.0 / 255.0));
        EXPECT_EQ (bytesOf (mask), referenceGaussian (*source.get(), buildGaussianWeights255 (sigma))) << c.w << "x" << c.h << " r" << c.radius;
    }

    // Radius 0 or less does nothing.
    const Mask source = makeMask (8, 8, 2);
    KwImageAlphaByte untouched (*source.get());
    gaussianBlurMaskRunLength (untouched, 0.0);
    gaussianBlurMaskRunLength (untouched, -2.0);
    EXPECT_TRUE (TestPictures::sameBytes (untouched, *source.get()));
}

TEST (Blur, ThresholdBelow)
{
    const Mask m = TestPictures::makeMask (4, 1, { 0, 99, 100, 255 });
    // The result is inverted: values below the limit become 255, and the limit itself counts as
    // not below, so 100 becomes 0. The mask is changed in place.
    thresholdBelow (*m.get(), 100);
    EXPECT_EQ (bytesOf (*m.get()), (std::vector<std::uint8_t> { 255, 255, 0, 0 }));
}

TEST (Blur, BandsGiveTheSameBytes)
{
    // Neither 333 nor 251 divides evenly by 5, so the bands cannot all be the same size, and each
    // blur window near a seam needs pixels from the neighbouring band.
    const Mask source = makeMask (333, 251, 9, true);

    auto run = [&] (int bands)
    {
        BandLimit limit (bands);
        std::vector<std::vector<std::uint8_t>> results;
        // One destination serves all radii, so bytesOf must copy the result before the next blur
        // overwrites it.
        KwImageAlphaByte d;

        for (float r : { 1.0f, 1.75f, 5.0f })
        {
            blurMaskFractional (*source.get(), d, r);
            results.push_back (bytesOf (d));
        }

        KwImageAlphaByte g (*source.get());
        gaussianBlurMaskRunLength (g, 3.0);
        results.push_back (bytesOf (g));
        return results;
    };

    // A limit of 0 leaves the number of bands to ParallelRows; 1 is the undivided run that the
    // other two are held against.
    EXPECT_EQ (run (1), run (0));
    EXPECT_EQ (run (1), run (5));
}
