#include "imaging/filters/PaintAreaFilter.h"
#include "imaging/filters/PaintAreaFilterReference.h"
#include "imaging/filters/PaintAreaHistogram.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelLimits.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace
{
    using Rgba = KwRef<KwImageRgbaBytes>;
    using Mask = KwRef<KwImageAlphaByte>;

    /** An octagon on black, like the effect's brush: corners cut at a third of the side. */
    Mask makeOctagonBrush (int side)
    {
        auto brush = KwImageAlphaByte::create (side, side);
        const int cut = side / 3;

        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const int dx = std::min (x, side - 1 - x), dy = std::min (y, side - 1 - y);
                brush->getRowPointer (y)[x] = dx + dy >= cut ? 255 : 0;
            }

        return brush;
    }

    /** A photo-like picture with varied alpha, so that the filter is seen to leave alpha alone. */
    Rgba makeFixture (int w, int h, std::uint32_t seed)
    {
        auto image = TestPictures::makePhotoLike (w, h, seed);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->getRowPointer (y)[x * 4] = static_cast<std::uint8_t> ((x * 37 + y * 11) & 0xff);

        return image;
    }

    /** The window the mask builder gives for a paintAreaSize with the 1500 box (C = 1501 / 1500). */
    float windowFor (float paintAreaSize)
    {
        return ((1.0f - paintAreaSize) * 10.0f + 9.0f) * (1501.0f / 1500.0f);
    }

    /** An octagon footprint for the window of a paintAreaSize: (n + 1) x (n + 1), n = int(window). */
    Mask footprintFor (float paintAreaSize)
    {
        return makeOctagonBrush (static_cast<int> (windowFor (paintAreaSize)) + 1);
    }

    Rgba filteredByReference (const KwImageRgbaBytes& source, const KwImageAlphaByte& footprint)
    {
        auto expected = source.createCopy();
        PaintAreaReference::filterRows (*expected, footprint);
        return expected;
    }

    std::uint32_t pixelAt (const KwImageRgbaBytes& image, int x, int y) { return image.getPixel (x, y); }

    /** The filter with each band count gives the reference's bytes; `what` names the case. */
    void expectBandsMatchReference (const KwImageRgbaBytes& source, const KwImageAlphaByte& footprint,
                                    std::initializer_list<int> bandCounts, const std::string& what)
    {
        const auto expected = filteredByReference (source, footprint);

        for (int bands : bandCounts)
        {
            auto actual = source.createCopy();
            ASSERT_TRUE (paintAreaFilterWithFootprint (*actual, footprint, bands));
            EXPECT_TRUE (TestPictures::samePixels (*expected, *actual)) << what << bands << " bands";
        }
    }
}

TEST (PaintAreaFilter, MatchesReferenceForEveryWindowAndBandCount)
{
    const auto source = makeFixture (57, 46, 3);

    for (float size : { 0.0f, 0.5f, 1.0f })
    {
        const auto footprint = footprintFor (size);
        expectBandsMatchReference (*source, *footprint, { 1, 2, 7 }, "paintAreaSize " + std::to_string (size) + ", ");
    }
}

TEST (PaintAreaFilter, IrregularFootprintMatchesReference)
{
    // Holes and several runs per row exercise every entering and leaving column; the odd size
    // leaves the footprint's last row and column out of the window.
    auto footprint = KwImageAlphaByte::create (12, 12);

    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            footprint->getRowPointer (y)[x] = ((x * 7 + y * 3) % 5 < 3 || x == 11 || y == 11) ? 200 : 40;

    expectBandsMatchReference (*makeFixture (40, 30, 9), *footprint, { 1, 3 }, "");
}

TEST (PaintAreaFilter, WindowsBeyondTheWeightTableMatchReference)
{
    // A solid 44 x 44 footprint holds 43 x 43 = 1849 pixels: more than the weight table covers, so
    // the weights are computed per bin, and bins reach counts far above the usual windows'.
    auto footprint = KwImageAlphaByte::create (44, 44);
    footprint->fill (255);

    expectBandsMatchReference (*makeFixture (70, 96, 5), *footprint, { 1, 2 }, "");
}

TEST (PaintAreaFilter, ThinPicturesGiveTheOneBandResult)
{
    // Pictures lower than two windows: the result must not depend on how many cores there are,
    // and nothing may be read beyond the picture (run under the sanitizers).
    const auto footprint = footprintFor (0.0f);

    struct Size { int w, h; };

    for (auto size : { Size { 1, 1 }, Size { 1, 30 }, Size { 30, 1 }, Size { 200, 3 }, Size { 3, 200 }, Size { 25, 37 } })
    {
        expectBandsMatchReference (*makeFixture (size.w, size.h, 5), *footprint, { 1, 2, 7 },
                                   std::to_string (size.w) + "x" + std::to_string (size.h) + ", ");
    }

    // The old two-part split padded thin pictures with transparent black, which darkened them.
    const auto source = makeFixture (30, 10, 5);
    auto split = source->createCopy();
    PaintAreaReference::filterTwoParts (*split, *footprint);
    EXPECT_FALSE (TestPictures::samePixels (*filteredByReference (*source, *footprint), *split));
}

TEST (PaintAreaFilter, OldTwoPartSplitAgreesOnTallPictures)
{
    const auto footprint = footprintFor (0.0f);
    const auto source = makeFixture (33, 40, 8);
    auto split = source->createCopy();
    PaintAreaReference::filterTwoParts (*split, *footprint);

    auto actual = source->createCopy();
    ASSERT_TRUE (paintAreaFilterWithFootprint (*actual, *footprint, 2));
    EXPECT_TRUE (TestPictures::samePixels (*split, *actual));
}

TEST (PaintAreaFilter, OddHeightsFlatAreasAndEitherPickMatchReference)
{
    // Rows are filtered four at a time, so these heights leave a short last group; flat blocks
    // (one against the left edge, one across the bottom rows) give windows of one or two bins.
    // Every pick the processor runs must give the reference's bytes.
    struct Size { int w, h; };

    for (auto size : { Size { 61, 47 }, Size { 40, 33 }, Size { 37, 30 } })
    {
        auto source = makeFixture (size.w, size.h, 21);

        for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x)
                if ((x < 12 && y > 5 && y < 25) || y >= size.h - 4)
                    source->getRowPointer (y)[x * 4 + 1] = source->getRowPointer (y)[x * 4 + 2] = source->getRowPointer (y)[x * 4 + 3] = 90;

        for (auto path : { PaintAreaHistogram::PickPath::avx512, PaintAreaHistogram::PickPath::avx, PaintAreaHistogram::PickPath::sse2 })
        {
            if (path > PaintAreaHistogram::fastestPickPath())
                continue;

            PaintAreaHistogram::limitPickForTests (path);
            expectBandsMatchReference (*source, *footprintFor (0.5f), { 1, 2, 5, 64 },
                                       std::to_string (size.w) + "x" + std::to_string (size.h) + ", path " + std::to_string (static_cast<int> (path)) + ", ");
        }

        PaintAreaHistogram::unlimitPickForTests();
    }
}

TEST (PaintAreaFilter, EveryWindowSizeOnEveryPathMatchesReference)
{
    // The windows the effect uses run from 1 to about 40 pixels. Each size, on every pick the
    // processor runs, on a picture wider than most windows but lower than the large ones and on
    // one narrower than them, with a flat block among the noise.
    struct Size { int w, h; };

    for (auto size : { Size { 45, 23 }, Size { 9, 50 } })
    {
        auto source = makeFixture (size.w, size.h, 31);

        for (int y = 2; y < 12; ++y)
            for (int x = 0; x < 6; ++x)
                source->getRowPointer (y)[x * 4 + 1] = source->getRowPointer (y)[x * 4 + 2] = source->getRowPointer (y)[x * 4 + 3] = 200;

        for (int n = 1; n <= 41; ++n)
        {
            const auto footprint = makeOctagonBrush (n + 1);
            const auto expected = filteredByReference (*source, *footprint);

            for (auto path : { PaintAreaHistogram::PickPath::avx512, PaintAreaHistogram::PickPath::avx, PaintAreaHistogram::PickPath::sse2 })
            {
                if (path > PaintAreaHistogram::fastestPickPath())
                    continue;

                PaintAreaHistogram::limitPickForTests (path);

                for (int bands : { 1, 3 })
                {
                    auto actual = source->createCopy();
                    ASSERT_TRUE (paintAreaFilterWithFootprint (*actual, *footprint, bands));
                    EXPECT_TRUE (TestPictures::samePixels (*expected, *actual))
                        << size.w << "x" << size.h << ", window " << n << ", path " << static_cast<int> (path) << ", " << bands << " bands";
                }
            }

            PaintAreaHistogram::unlimitPickForTests();
        }
    }
}

TEST (PaintAreaFilter, UniformAreaLosesOneStepPerChannel)
{
    auto image = TestPictures::makeSolid (24, 20, PixelColour::pack (77, 255, 128, 0));
    ASSERT_TRUE (paintAreaFilterWithFootprint (*image, *footprintFor (1.0f)));

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ (pixelAt (*image, x, y), PixelColour::pack (77, 254, 127, 0)) << x << "," << y;
}

TEST (PaintAreaFilter, DarkFootprintGivesBlackAndBadFootprintsAreRefused)
{
    auto dark = KwImageAlphaByte::create (10, 10);
    dark->fill (127);
    auto image = TestPictures::makeSolid (8, 8, PixelColour::pack (200, 90, 90, 90));
    ASSERT_TRUE (paintAreaFilterWithFootprint (*image, *dark));
    EXPECT_EQ (pixelAt (*image, 4, 4), PixelColour::pack (200, 0, 0, 0));

    const auto source = makeFixture (10, 10, 2);
    auto copy = source->createCopy();
    KwImageAlphaByte notSquare (10, 9), empty;
    EXPECT_FALSE (paintAreaFilterWithFootprint (*copy, notSquare));
    EXPECT_FALSE (paintAreaFilterWithFootprint (*copy, empty));
    EXPECT_TRUE (TestPictures::samePixels (*source, *copy));

    KwImageRgbaBytes noPicture;
    EXPECT_FALSE (paintAreaFilterWithFootprint (noPicture, *dark));
}

TEST (PaintAreaFilter, BrushIsResampledIntoTheFootprint)
{
    // The effect's brush is far larger than the window; the filter shrinks it to (n + 1) x (n + 1).
    const auto brush = makeOctagonBrush (500);
    const auto source = makeFixture (45, 41, 12);

    for (float size : { 0.0f, 1.0f })
    {
        const auto footprint = makePaintAreaFootprint (*brush, windowFor (size));
        ASSERT_TRUE (footprint);
        EXPECT_EQ (footprint->getWidth(), static_cast<int> (windowFor (size)) + 1);
        EXPECT_EQ (footprint->getHeight(), footprint->getWidth());
        EXPECT_EQ (footprint->getRowPointer (0)[0], 0);
        EXPECT_EQ (footprint->getRowPointer (footprint->getWidth() / 2)[footprint->getWidth() / 2], 255);

        const auto expected = filteredByReference (*source, *footprint);
        auto actual = source->createCopy();
        ASSERT_TRUE (applyPaintAreaFilter (*actual, *brush, windowFor (size), 3));
        EXPECT_TRUE (TestPictures::samePixels (*expected, *actual)) << size;

        auto oneThread = source->createCopy();
        ASSERT_TRUE (paintAreaFilterRows (*oneThread, *brush, windowFor (size)));
        EXPECT_TRUE (TestPictures::samePixels (*expected, *oneThread)) << size;
    }

    // A brush of the footprint's own size is taken unchanged.
    const auto exact = makeOctagonBrush (10);
    EXPECT_TRUE (TestPictures::sameBytes (*exact, *makePaintAreaFootprint (*exact, 9.5f)));
}

TEST (PaintAreaFilter, WindowsBelowOnePixelAndOutOfRange)
{
    auto solid = KwImageAlphaByte::create (5, 5);
    solid->fill (255);
    auto image = TestPictures::makeFromPixels (2, 1, { PixelColour::pack (255, 10, 20, 30), PixelColour::pack (255, 0, 255, 1) });
    ASSERT_TRUE (applyPaintAreaFilter (*image, *solid, 0.5f));
    EXPECT_EQ (pixelAt (*image, 0, 0), PixelColour::pack (255, 9, 19, 29));
    EXPECT_EQ (pixelAt (*image, 1, 0), PixelColour::pack (255, 0, 254, 0));

    const KwImageAlphaByte noBrush;
    const auto source = makeFixture (10, 10, 2);

    struct Case { const KwImageAlphaByte* brush; float window; };

    for (auto c : { Case { &noBrush, 9.0f }, Case { solid.get(), -1.0f }, Case { solid.get(), std::numeric_limits<float>::quiet_NaN() },
                    Case { solid.get(), 1.0e9f }, Case { solid.get(), 40000.0f } })
    {
        auto copy = source->createCopy();
        EXPECT_FALSE (applyPaintAreaFilter (*copy, *c.brush, c.window)) << c.window;
        EXPECT_TRUE (TestPictures::samePixels (*source, *copy));
    }
}

//==============================================================================
TEST (PickHistogramColour, WeighsBinsByTheirCountToTheEighth)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> bins;   // (luminance, count); every pixel of a bin has red = 2 x luminance
        int red;
    };

    const Case cases[] = {
        { "empty histogram", {}, 0 },
        { "one group keeps its value less one", { { 50, 7 } }, 99 },
        { "two equal groups average", { { 50, 4 }, { 100, 4 } }, 149 },
        { "half the count weighs 1/256", { { 0, 2 }, { 100, 1 } }, 0 },          // 200 / 257 = 0.78
        { "a third group at half count", { { 20, 8 }, { 120, 4 }, { 125, 8 } }, 145 },
    };

    for (const auto& c : cases)
    {
        std::int32_t counts[256] = {}, sr[256] = {}, sg[256] = {}, sb[256] = {};

        for (auto [lum, count] : c.bins)
        {
            counts[lum] = count;
            sr[lum] = 2 * lum * count;
            sg[lum] = 255 * count;
        }

        std::uint8_t pixel[4] = { 33, 1, 2, 3 };
        pickHistogramColour (counts, sr, sg, sb, 8.0f, pixel);
        EXPECT_EQ (pixel[0], 33) << c.what;
        EXPECT_EQ (pixel[1], c.red) << c.what;
        EXPECT_EQ (pixel[2], c.bins.empty() ? 0 : 254) << c.what;
        EXPECT_EQ (pixel[3], 0) << c.what;

        std::uint8_t reference[4] = { 33, 1, 2, 3 };
        PaintAreaReference::pick (counts, sr, sg, sb, reference);
        EXPECT_EQ (std::memcmp (pixel, reference, 4), 0) << c.what;
    }
}

TEST (PickHistogramColour, OtherExponents)
{
    std::int32_t counts[256] = {}, sr[256] = {}, sg[256] = {}, sb[256] = {};
    counts[10] = 1; sr[10] = 0;
    counts[20] = 2; sr[20] = 400;     // red 200 in the larger group, 0 in the smaller

    struct Case { float exponent; int red; };

    // w = 0.5^e for the small group: exponent 1 gives 200 / 1.5, 0 gives 200 / 2, 2.5 gives 200 / 1.1768.
    for (auto c : { Case { 1.0f, 133 }, Case { 0.0f, 99 }, Case { 2.5f, 169 }, Case { 8.0004f, 199 } })
    {
        std::uint8_t pixel[4] = {};
        pickHistogramColour (counts, sr, sg, sb, c.exponent, pixel);
        EXPECT_EQ (pixel[1], c.red) << c.exponent;
    }
}

// The filter's planes and its workers' scratch once failed without a word: the batch job then
// said that the picture "could not be painted" (exit 3) where memory had run out (exit 4).
TEST (PaintAreaFilter, MemoryRunningOutIsCountedAndLeavesThePictureAsItWas)
{
    const auto source = makeFixture (160, 120, 17);
    const auto footprint = footprintFor (0.5f);

    struct Case { const char* what; bool planes; int bands; int atLeast; };
    const Case cases[] = { { "planes", true, 1, 2 }, { "scratch", false, 1, 1 }, { "scratch", false, 3, 3 } };
    std::vector<Rgba> filtered;

    for (const auto& c : cases)
    {
        int refusals = 0;

        // The allocation after `allowed` others is refused, until the filter needs no more.
        for (int allowed = 0;; ++allowed)
        {
            auto picture = source->createCopy();
            const int failuresBefore = PixelLimits::failedAllocations();
            bool done = false;

            if (c.planes)
            {
                // The planes an earlier filter kept would serve this one.
                paintAreaFilterFreeKeptPlanesForTests();
                const PixelLimits::ScopedRefusal noMemory (1, allowed);
                done = paintAreaFilterWithFootprint (*picture, *footprint, c.bands);
            }
            else
            {
                const PixelLimits::ScopedScratchRefusal noMemory (1, allowed);
                done = paintAreaFilterWithFootprint (*picture, *footprint, c.bands);
            }

            if (PixelLimits::failedAllocations() == failuresBefore)
            {
                ASSERT_TRUE (done) << c.what << " after " << allowed;
                filtered.push_back (picture);
                break;
            }

            EXPECT_FALSE (done) << c.what << " after " << allowed;
            EXPECT_EQ (PixelLimits::failedAllocations(), failuresBefore + 1) << c.what << " after " << allowed;
            EXPECT_TRUE (TestPictures::samePixels (*source, *picture)) << c.what << " after " << allowed;
            ASSERT_LT (++refusals, 100) << c.what;
        }

        EXPECT_GE (refusals, c.atLeast) << c.what << ", " << c.bands << " bands";
    }

    auto expected = source->createCopy();
    ASSERT_TRUE (paintAreaFilterWithFootprint (*expected, *footprint, 2));

    for (const auto& picture : filtered)
        EXPECT_TRUE (TestPictures::samePixels (*expected, *picture));
}
