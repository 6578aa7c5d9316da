#include "imaging/filters/MedianFilter.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelLimits.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
    using Mask = KwRef<KwImageAlphaByte>;

    Mask noiseMask (int w, int h, std::uint32_t seed)
    {
        auto mask = KwImageAlphaByte::create (w, h);
        std::uint32_t s = seed * 2654435761u + 7;

        for (std::size_t i = 0; i < mask->getByteCount(); ++i)
        {
            s = s * 1664525u + 1013904223u;
            mask->getData()[i] = static_cast<std::uint8_t> (s >> 24);
        }

        return mask;
    }

    /** The median by sorting each window, with coordinates outside repeated from the border. */
    std::vector<std::uint8_t> referenceMedian (const std::uint8_t* data, int w, int h, int bpp, int r)
    {
        std::vector<std::uint8_t> out (static_cast<std::size_t> (w * h * bpp));
        std::vector<std::uint8_t> window;

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < bpp; ++c)
                {
                    window.clear();

                    for (int dy = -r; dy <= r; ++dy)
                        for (int dx = -r; dx <= r; ++dx)
                        {
                            const int sx = std::clamp (x + dx, 0, w - 1), sy = std::clamp (y + dy, 0, h - 1);
                            window.push_back (data[static_cast<std::size_t> ((sy * w + sx) * bpp + c)]);
                        }

                    std::nth_element (window.begin(), window.begin() + 2 * r * r + 2 * r, window.end());
                    out[static_cast<std::size_t> ((y * w + x) * bpp + c)] = window[static_cast<std::size_t> (2 * r * r + 2 * r)];
                }

        return out;
    }

    std::vector<std::uint8_t> bytesOf (const KwImageAlphaByte& mask)
    {
        return { mask.getData(), mask.getData() + mask.getByteCount() };
    }

    struct BandLimit
    {
        explicit BandLimit (int n) { ParallelRows::setMaxBands (n); }
        ~BandLimit() { ParallelRows::setMaxBands (0); }
    };
}

TEST (MedianFilter, EqualsSortedWindowsWithRepeatedBorders)
{
    // Widths above 481 cut the picture into stripes; radii too large for the picture shrink to
    // (min side - 1) / 2.
    struct Case { int w, h, r, fitted; };
    const Case cases[] = {
        { 1, 1, 3, 0 }, { 1, 9, 2, 0 }, { 9, 1, 2, 0 }, { 3, 3, 1, 1 }, { 17, 13, 2, 2 },
        { 17, 13, 6, 6 }, { 17, 13, 50, 6 }, { 8, 30, 5, 3 }, { 600, 31, 12, 12 }, { 1000, 27, 5, 5 },
        { 970, 40, 7, 7 },
    };

    // Both processor paths: the AVX2 one where the processor has it, and the SSE2 one.
    for (const bool refuseAvx2 : { false, true })
    {
        medianFilterRefuseAvx2ForTests (refuseAvx2);

        for (const auto& c : cases)
        {
            const Mask source = noiseMask (c.w, c.h, static_cast<std::uint32_t> (c.w * 31 + c.r));
            KwImageAlphaByte dest;
            ASSERT_TRUE (medianFilterMask (*source.get(), dest, c.r));
            ASSERT_EQ (dest.getWidth(), c.w);
            EXPECT_EQ (bytesOf (dest), referenceMedian (source.get()->getData(), c.w, c.h, 1, c.fitted))
                << c.w << "x" << c.h << " r" << c.r << (refuseAvx2 ? " without AVX2" : "");
        }
    }

    medianFilterRefuseAvx2ForTests (false);
}

TEST (MedianFilter, ExtremeValuesOnBothProcessorPaths)
{
    // Windows whose values all sit in the first or the last bin, or straddle the middle: the
    // searches must stop at the right end of the histogram.
    const int w = 70, h = 40, r = 6;
    struct Case { const char* name; int (*value) (int x, int y); };
    const Case cases[] = {
        { "black", [] (int, int) { return 0; } },
        { "white", [] (int, int) { return 255; } },
        { "black and white", [] (int x, int y) { return (x * 3 + y * 5) % 7 < 3 ? 0 : 255; } },
        { "one bin each side of the middle", [] (int x, int y) { return (x + y) % 2 == 0 ? 127 : 128; } },
        { "a ramp", [] (int x, int y) { return (x * 4 + y) & 255; } },
    };

    for (const bool refuseAvx2 : { false, true })
    {
        medianFilterRefuseAvx2ForTests (refuseAvx2);

        for (const auto& c : cases)
        {
            Mask source = noiseMask (w, h, 3);

            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    source.get()->getRowPointer (y)[x] = static_cast<std::uint8_t> (c.value (x, y));

            KwImageAlphaByte dest;
            ASSERT_TRUE (medianFilterMask (*source.get(), dest, r));
            EXPECT_EQ (bytesOf (dest), referenceMedian (source.get()->getData(), w, h, 1, r))
                << c.name << (refuseAvx2 ? " without AVX2" : "");
        }
    }

    medianFilterRefuseAvx2ForTests (false);
}

TEST (MedianFilter, WindowsOfMoreThan65535ValuesCountWithoutWrapping)
{
    // Radius 128: 257 x 257 = 66049 values a window, past what 16-bit counts hold. Every row is
    // 40 left of column 150 and 200 from it on, so a window's median is 200 exactly when more
    // than half of its columns (the border column repeated) lie at 150 or beyond.
    const int w = 300, h = 260, r = 128, split = 150;
    Mask source = noiseMask (w, h, 1);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source.get()->getRowPointer (y)[x] = x < split ? 40 : 200;

    for (const bool refuseAvx2 : { false, true })
    {
        medianFilterRefuseAvx2ForTests (refuseAvx2);
        KwImageAlphaByte dest;
        ASSERT_TRUE (medianFilterMask (*source.get(), dest, r));

        for (int x = 0; x < w; ++x)
        {
            int right = 0;

            for (int t = -r; t <= r; ++t)
                right += std::min (w - 1, std::max (0, x + t)) >= split ? 1 : 0;

            const int expected = right > r ? 200 : 40;

            for (int y = 0; y < h; y += 37)
                ASSERT_EQ (dest.getRowPointer (y)[x], expected) << x << "," << y << (refuseAvx2 ? " without AVX2" : "");
        }
    }

    medianFilterRefuseAvx2ForTests (false);
}

TEST (MedianFilter, RgbaFiltersEveryByteAlone)
{
    const auto photo = TestPictures::makePhotoLike (530, 23, 4);
    // Noise in every channel, alpha included, so the channels do not move together.
    const Mask noise = noiseMask (530 * 4, 23, 2);
    for (std::size_t i = 0; i < photo.get()->getByteCount(); ++i)
        photo.get()->getPixels()[i] ^= noise.get()->getData()[i] & 0x3f;

    KwImageRgbaBytes dest (1, 1);
    ASSERT_TRUE (medianFilterRgba (*photo.get(), dest, 4));
    const std::vector<std::uint8_t> got (dest.getPixels(), dest.getPixels() + dest.getByteCount());
    EXPECT_EQ (got, referenceMedian (photo.get()->getPixels(), 530, 23, 4, 4));
}

TEST (MedianFilter, RemovesSaltAndPepperAndRadiusZeroCopies)
{
    const Mask mask = TestPictures::makeMask (6, 5, { 90, 90, 90,  90, 90, 255,
                                                      90,  0, 90,  90, 90, 90,
                                                      90, 90, 90, 255, 90, 90,
                                                      90, 90, 90,  90, 90, 90,
                                                     255, 90, 90,  90,  0, 90 });
    KwImageAlphaByte dest;
    ASSERT_TRUE (medianFilterMask (*mask.get(), dest, 1));
    EXPECT_EQ (bytesOf (dest), std::vector<std::uint8_t> (30, 90));

    ASSERT_TRUE (medianFilterMask (*mask.get(), dest, 0));
    EXPECT_TRUE (TestPictures::sameBytes (dest, *mask.get()));

    // In place gives the same as into another mask.
    KwImageAlphaByte other;
    medianFilterMask (*mask.get(), other, 1);
    medianFilterMask (*mask.get(), *mask.get(), 1);
    EXPECT_TRUE (TestPictures::sameBytes (other, *mask.get()));

    KwImageAlphaByte empty;
    EXPECT_FALSE (medianFilterMask (empty, dest, 2));
}

TEST (MedianFilter, StripeCutAndBandsDoNotChangeTheResult)
{
    const int w = 1300, h = 150, r = 12;
    const Mask source = noiseMask (w, h, 77);

    // One stripe over the whole width, against the default cut into stripes of at most 481 columns.
    KwImageAlphaByte whole (w, h);
    medianFilterStripe (source.get()->getData(), whole.getData(), w, h, w, w, r, 1, true, true);

    KwImageAlphaByte single, many;
    {
        BandLimit limit (1);
        medianFilterMask (*source.get(), single, r);
    }
    {
        BandLimit limit (7);
        medianFilterMask (*source.get(), many, r);
    }

    EXPECT_TRUE (TestPictures::sameBytes (whole, single));
    EXPECT_TRUE (TestPictures::sameBytes (single, many));

    // An inner stripe writes only its inner columns.
    KwImageAlphaByte inner (40, h);
    inner.fill (7);
    medianFilterStripe (source.get()->getData(), inner.getData(), 40, h, w, 40, r, 1, false, false);
    for (int y = 0; y < h; ++y)
    {
        EXPECT_EQ (inner.getRowPointer (y)[r - 1], 7);
        EXPECT_EQ (inner.getRowPointer (y)[40 - r], 7);
        EXPECT_EQ (inner.getRowPointer (y)[r], whole.getRowPointer (y)[r]);
        EXPECT_EQ (inner.getRowPointer (y)[40 - r - 1], whole.getRowPointer (y)[40 - r - 1]);
    }
}

// The column histograms of a band once ran out of memory on a pool worker and ended the process.
TEST (MedianFilter, MemoryRunningOutInABandIsRefusedAndCounted)
{
    const int w = 700, h = 300, r = 6;
    const Mask source = noiseMask (w, h, 5);
    const auto rgba = TestPictures::makePhotoLike (w, h, 5);
    KwImageAlphaByte expected, dest (w, h);
    ASSERT_TRUE (medianFilterMask (*source.get(), expected, r));

    // Every band's histograms, on the workers and the caller, one after the other; the filter
    // in place (from a copy), the RGBA filter and the one-band filter alike.
    struct Case { const char* what; int bands; std::function<bool()> filter; };
    const Case cases[] = {
        { "mask", 0, [&] { return medianFilterMask (*source.get(), dest, r); } },
        { "one band", 1, [&] { return medianFilterMask (*source.get(), dest, r); } },
        { "in place", 0, [&] { std::memcpy (dest.getData(), source.get()->getData(), dest.getByteCount()); return medianFilterMask (dest, dest, r); } },
        { "rgba", 0, [&] { KwImageRgbaBytes out (w, h); return medianFilterRgba (*rgba, out, r); } },
    };

    for (const auto& c : cases)
    {
        BandLimit limit (c.bands);
        int refusals = 0;

        // The allocation after `allowed` others is refused, until the filter needs no more.
        for (int allowed = 0;; ++allowed)
        {
            const int failuresBefore = PixelLimits::failedAllocations();
            bool filtered = false;
            {
                const PixelLimits::ScopedScratchRefusal noMemory (1, allowed);
                filtered = c.filter();
            }

            if (PixelLimits::failedAllocations() == failuresBefore)
            {
                ASSERT_TRUE (filtered) << c.what << " after " << allowed;
                break;
            }

            EXPECT_FALSE (filtered) << c.what << " after " << allowed;
            EXPECT_EQ (PixelLimits::failedAllocations(), failuresBefore + 1) << c.what << " after " << allowed;
            ASSERT_LT (++refusals, 1000) << c.what;
        }

        EXPECT_GE (refusals, c.bands == 1 ? 1 : std::min (2, ParallelRows::defaultBandCount())) << c.what;

        if (juce::String (c.what) != "rgba")
        {
            EXPECT_TRUE (TestPictures::sameBytes (dest, expected)) << c.what;
        }
    }
}
