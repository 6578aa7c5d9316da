#include "layers/WashTint.h"

#include "imaging/pixels/ColourConversions.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelColour.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
    using Kernel = WashTint::Kernel;

    /** The kernels this processor runs. */
    std::vector<Kernel> availableKernels()
    {
        std::vector<Kernel> kernels;

        for (const Kernel k : { Kernel::scalar, Kernel::avx2, Kernel::avx512 })
            if (WashTint::isAvailable (k))
                kernels.push_back (k);

        return kernels;
    }

    const char* nameOf (Kernel k) { return k == Kernel::scalar ? "scalar" : (k == Kernel::avx2 ? "avx2" : "avx512"); }

    /** The colours with red r: green and blue from the index, alpha every value. */
    void fillRed (std::uint8_t* pixels, int r)
    {
        for (int i = 0; i < 65536; ++i)
            PixelColour::store (pixels + i * 4, PixelColour::pack ((i * 7 + r) & 255, r, i >> 8, i & 255));
    }

    /** Tints the row in runs of odd lengths, so runs end with tails of every length. */
    void tintInRuns (const WashTint& tint, const std::uint8_t* wash, std::uint32_t* out, int width, Kernel kernel)
    {
        for (int start = 0, length = 8001; start < width; start += length)
            tint.tintRow (wash + start * 4, out + start, std::min (length, width - start), kernel);
    }

    const float hueShifts[] = { 0.0f, 0.07f, -0.45f, 2.5f, 123.4f };
    const float washStrengths[] = { 0.0f, 0.5f, 1.0f };

    /** The usual strengths and stored values out of range: past white, below 0, not a number. */
    const float anyWashStrengths[] = { 0.0f, 0.5f, 1.0f, 2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN() };
}

TEST (WashTint, RowsMatchTheScalarTintForEveryColour)
{
    // Every red, green and blue (with alpha varying) at each hue shift; the blend towards white
    // is checked at each strength against the blend of the scalar hue round trip, which is what
    // the scalar tint computes (a blend by 0 keeps every byte).
    const std::uint32_t white = PixelColour::pack (255, 255, 255, 255);

    for (const float shift : hueShifts)
    {
        const WashTint shiftOnly (shift, 0.0f);
        std::atomic<int> mismatches { 0 };

        ParallelRows::run (256, [&] (int, int r0, int r1)
        {
            std::vector<std::uint8_t> wash (65536 * 4);
            std::vector<std::uint32_t> shiftedRow (65536), expectedRow (65536), outRow (65536);
            std::uint32_t* const shifted = shiftedRow.data();
            std::uint32_t* const expected = expectedRow.data();
            std::uint32_t* const out = outRow.data();

            for (int r = r0; r < r1; ++r)
            {
                fillRed (wash.data(), r);

                for (int i = 0; i < 65536; ++i)
                    shifted[i] = shiftOnly.tint (PixelColour::load (wash.data() + i * 4));

                for (const float strength : washStrengths)
                {
                    const float towardsWhite = 1.0f - strength * 0.85f;
                    const WashTint tint (shift, towardsWhite);

                    // Worked out once, compared with each kernel's.
                    for (int i = 0; i < 65536; ++i)
                        expected[i] = PixelColour::blendPixelTowards (shifted[i], white, towardsWhite);

                    for (const Kernel kernel : availableKernels())
                    {
                        if (kernel == Kernel::scalar)
                            continue;   // the scalar rows are tint() itself; see the odd widths below

                        tintInRuns (tint, wash.data(), out, 65536, kernel);

                        for (int i = 0; i < 65536; ++i)
                            if (out[i] != expected[i] && ++mismatches <= 5)
                                ADD_FAILURE() << nameOf (kernel) << " shift " << shift << " strength " << strength
                                              << " rgb " << r << " " << (i >> 8) << " " << (i & 255);
                    }
                }
            }
        });

        EXPECT_EQ (mismatches.load(), 0) << "shift " << shift;
    }
}

TEST (WashTint, ShiftOnlyTintIsTheHueRoundTrip)
{
    // The reference above leans on this: with no move towards white the tint is the hue shift alone.
    const WashTint tint (0.3f, 0.0f);
    const BlendPixels::HueShift shift (0.3f);
    std::mt19937 random (7);

    for (int i = 0; i < 100000; ++i)
    {
        std::uint8_t p[4];
        const std::uint32_t wash = static_cast<std::uint32_t> (random());
        PixelColour::store (p, wash);
        shift.apply (p);
        ASSERT_EQ (tint.tint (wash), PixelColour::load (p));
    }
}

TEST (WashTint, HueToColourMatchesTheScalarConversionForEveryColour)
{
    // Every hue, saturation and lightness byte, in runs of odd lengths; alpha bytes stay. The
    // scalar conversion is worked out once per colour and compared with every kernel's.
    const auto kernels = availableKernels();
    std::vector<std::atomic<int>> mismatches (kernels.size());

    ParallelRows::run (256, [&] (int, int h0, int h1)
    {
        std::vector<std::int32_t> hue (65536), saturation (65536), lightness (65536);
        std::vector<std::uint8_t> pixels (65536 * 4), expected (65536 * 4);

        for (int h = h0; h < h1; ++h)
        {
            for (int i = 0; i < 65536; ++i)
            {
                hue[std::size_t (i)] = h;
                saturation[std::size_t (i)] = i >> 8;
                lightness[std::size_t (i)] = i & 255;

                std::uint8_t* e = expected.data() + i * 4;
                e[0] = static_cast<std::uint8_t> (i * 3 + h);
                e[1] = static_cast<std::uint8_t> (h);
                e[2] = static_cast<std::uint8_t> (i & 255);
                e[3] = static_cast<std::uint8_t> (i >> 8);
                pixelFromHsl255 (e[1], e[2], e[3]);
            }

            for (std::size_t k = 0; k < kernels.size(); ++k)
            {
                // Alpha as it should stay, colour bytes that match nothing the kernel should write.
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = i % 4 == 0 ? expected[i] : static_cast<std::uint8_t> (~expected[i]);

                for (int start = 0, length = 8001; start < 65536; start += length)
                    WashTint::hslToPixels (hue.data() + start, saturation.data() + start, lightness.data() + start,
                                           std::min (length, 65536 - start), pixels.data() + start * 4, kernels[k]);

                for (int i = 0; i < 65536; ++i)
                    if (std::memcmp (pixels.data() + i * 4, expected.data() + i * 4, 4) != 0 && ++mismatches[k] <= 5)
                        ADD_FAILURE() << nameOf (kernels[k]) << " hsl " << h << " " << (i >> 8) << " " << (i & 255);
            }
        }
    });

    for (std::size_t k = 0; k < kernels.size(); ++k)
        EXPECT_EQ (mismatches[k].load(), 0) << nameOf (kernels[k]);
}

TEST (WashTint, OddWidthsAndShortTailsMatchAndStayInsideTheRow)
{
    // Random pixels with the extremes mixed in, at widths from 1 to past two vectors and an odd
    // full-size width; the word after the row must stay untouched.
    std::mt19937 random (53);
    const std::uint32_t extremes[] = { 0u, 0xffffffffu, 0x000000ffu, 0xff0000ffu, 0x00ff00ffu, 0x0000ffffu,
                                       0xffff00ffu, 0x01010100u, 0x80808080u, 0x7f807f80u };
    const std::uint32_t sentinel = 0xdeadbeefu;

    for (const float shift : hueShifts)
        for (const float strength : anyWashStrengths)
        {
            const WashTint tint (shift, 1.0f - strength * 0.85f);

            for (const int width : { 1, 3, 7, 8, 9, 15, 17, 23, 6001 })
            {
                std::vector<std::uint8_t> wash (std::size_t (width) * 4);

                for (int x = 0; x < width; ++x)
                    PixelColour::store (wash.data() + x * 4, x % 5 == 0 ? extremes[(x / 5) % 10] : static_cast<std::uint32_t> (random()));

                for (const Kernel kernel : availableKernels())
                {
                    std::vector<std::uint32_t> out (std::size_t (width) + 1, sentinel);
                    tint.tintRow (wash.data(), out.data(), width, kernel);

                    for (int x = 0; x < width; ++x)
                        ASSERT_EQ (out[std::size_t (x)], tint.tint (PixelColour::load (wash.data() + x * 4)))
                            << nameOf (kernel) << " width " << width << " x " << x << " shift " << shift << " strength " << strength;

                    EXPECT_EQ (out.back(), sentinel) << nameOf (kernel) << " width " << width;
                }
            }
        }
}

TEST (WashTint, FastestKernelIsAvailable)
{
    EXPECT_TRUE (WashTint::isAvailable (WashTint::fastest()));
    EXPECT_TRUE (WashTint::isAvailable (Kernel::scalar));
}
