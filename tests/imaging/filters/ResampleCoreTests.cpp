#include "imaging/filters/ResampleCore.h"
#include "imaging/pixels/PixelColour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
    /** The bilinear byte rule written out plainly: to x f + from x keep in float, clamped. */
    std::uint8_t mixedByte (int from, int to, float f, float keep)
    {
        return static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (static_cast<float> (to) * f + static_cast<float> (from) * keep));
    }
}

// The horizontal and vertical mixes (run several bytes at once) give the plain rule's bytes for
// every byte, fraction and length, the tails past the last whole block included.
TEST (ResampleCore, MixesEqualThePlainRule)
{
    std::mt19937 random (7);
    std::uniform_int_distribution<int> byte (0, 255);
    const float fractions[] = { 0.0f, 1.0f, 0.5f, 1.0e-7f, 0.99999994f, 0.3333333f, 0.7071f };

    for (const int n : { 1, 3, 4, 5, 17, 64, 103 })
    {
        std::vector<std::uint8_t> source (static_cast<std::size_t> (n) * 8), upper (static_cast<std::size_t> (n) * 4),
                                  lower (upper.size()), out (upper.size());

        for (auto& b : source) b = static_cast<std::uint8_t> (byte (random));
        for (auto& b : upper)  b = static_cast<std::uint8_t> (byte (random));
        for (auto& b : lower)  b = static_cast<std::uint8_t> (byte (random));

        // Extreme bytes side by side, where a rounding or clamping slip shows.
        source[0] = 255; source[4] = 255; upper[0] = 255; lower[0] = 255; upper[1] = 0; lower[1] = 255;

        for (const float f : fractions)
        {
            const float keep = 1.0f - f;
            std::vector<ResampleCore::LinearTap> taps (static_cast<std::size_t> (n));

            for (int i = 0; i < n; ++i)
            {
                const float at = i == 0 ? 0.0f : f + static_cast<float> (std::uniform_int_distribution<int> (0, 2 * n - 2) (random));
                taps[static_cast<std::size_t> (i)] = ResampleCore::linearTap (at, 2 * n);
            }

            ResampleCore::mixColumns (source.data(), taps.data(), n, out.data());
            int differing = 0;

            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < 4; ++ch)
                {
                    const auto& t = taps[static_cast<std::size_t> (i)];
                    differing += out[static_cast<std::size_t> (i * 4 + ch)]
                                 != mixedByte (source[static_cast<std::size_t> (t.i0 * 4 + ch)], source[static_cast<std::size_t> (t.i1 * 4 + ch)], t.f, t.keep);
                }

            ResampleCore::mixRows (upper.data(), lower.data(), out.data(), n * 4, f, keep);

            for (std::size_t j = 0; j < out.size(); ++j)
                differing += out[j] != mixedByte (upper[j], lower[j], f, keep);

            EXPECT_EQ (differing, 0) << "n " << n << " f " << f;
        }
    }
}

namespace
{
    /** Runs check (pathName) once with the widest vector paths the processor has and once
        with them refused (SSE2 and one column at a time).
    */
    template <class Check>
    void onEveryPath (Check&& check)
    {
        for (const bool refuse : { false, true })
        {
            ResampleCore::refuseWideVectorsForTests (refuse);
            check (refuse ? "baseline" : "wide");
        }

        ResampleCore::refuseWideVectorsForTests (false);
    }

    /** Column positions of a resize from sourceWidth to width (as the resamplers map them:
        x x source / destination), mirrored when asked; with jitter, each position moves by
        up to that many pixels at random, so the taps also run backwards and jump.
    */
    std::vector<float> columnPositions (int sourceWidth, int width, bool mirrored, float jitter, std::mt19937& random)
    {
        const float k = static_cast<float> (sourceWidth) / static_cast<float> (width);
        std::uniform_real_distribution<float> move (-jitter, jitter);
        std::vector<float> positions;

        for (int i = 0; i < width; ++i)
        {
            const int x = mirrored ? width - 1 - i : i;
            positions.push_back (static_cast<float> (x) * k + (jitter > 0.0f ? move (random) : 0.0f));
        }

        return positions;
    }

    struct Resize
    {
        int sourceWidth, width;
        bool mirrored;
        float jitter;
    };

    // Enlargements of many ratios (whole and not), slight and strong reductions, one-pixel and
    // narrow sources, widths that leave tails shorter than a vector, mirrored and jumbled taps.
    const Resize resizes[] = {
        { 1500, 6000, false, 0.0f }, { 3000, 6000, false, 0.0f }, { 1500, 5550, false, 0.0f },
        { 37, 101, false, 0.0f },    { 37, 101, true, 0.0f },     { 100, 137, false, 0.0f },
        { 101, 90, false, 0.0f },    { 300, 150, false, 0.0f },   { 333, 97, true, 0.0f },
        { 1, 5, false, 0.0f },       { 1, 1, false, 0.0f },       { 7, 29, false, 0.0f },
        { 15, 47, true, 0.0f },      { 16, 33, false, 0.0f },     { 17, 64, false, 0.0f },
        { 64, 255, false, 2.0f },    { 64, 255, false, 40.0f },   { 500, 1999, true, 0.3f },
    };
}

// The mask's vertical mix gives the plain rule's byte for every pair of bytes and every weight,
// on every path, with tails of every length.
TEST (ResampleCore, MaskRowMixEqualsThePlainRuleForEveryByteAndWeight)
{
    std::vector<std::uint8_t> upper (65536 + 31), lower (upper.size()), out (upper.size() + 1);

    for (std::size_t j = 0; j < upper.size(); ++j)
    {
        upper[j] = static_cast<std::uint8_t> (j);
        lower[j] = static_cast<std::uint8_t> (j >> 8);
    }

    onEveryPath ([&] (const char* path)
    {
        int differing = 0;

        for (int w = 0; w < 256; ++w)
        {
            const int count = 65536 + w % 32;
            std::fill (out.begin(), out.end(), std::uint8_t (7));
            ResampleCore::mixMaskRows (upper.data(), lower.data(), out.data(), count, w);

            for (int j = 0; j < count; ++j)
                differing += out[static_cast<std::size_t> (j)] != ResampleCore::mixMaskByte (upper[static_cast<std::size_t> (j)], lower[static_cast<std::size_t> (j)], w);

            differing += out[static_cast<std::size_t> (count)] != 7;   // nothing written past the end
        }

        EXPECT_EQ (differing, 0) << path;
    });
}

// The RGBA vertical mix gives the plain rule's byte for every pair of bytes at the fractions a
// resize meets (every quarter, thirds, 1 / 3.7 steps, the extremes), on every path.
TEST (ResampleCore, RgbaRowMixEqualsThePlainRuleForEveryPairOfBytes)
{
    std::vector<std::uint8_t> upper (65536 + 29), lower (upper.size()), out (upper.size());

    for (std::size_t j = 0; j < upper.size(); ++j)
    {
        upper[j] = static_cast<std::uint8_t> (j);
        lower[j] = static_cast<std::uint8_t> (j >> 8);
    }

    std::vector<float> fractions = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0e-7f, 0.99999994f, 0.3333333f, 0.6666666f };

    for (int y = 0; y < 40; ++y)
    {
        const float v = static_cast<float> (y) * (1000.0f / 3700.0f);
        fractions.push_back (v - static_cast<float> (static_cast<int> (v)));
    }

    onEveryPath ([&] (const char* path)
    {
        int differing = 0;

        for (std::size_t k = 0; k < fractions.size(); ++k)
        {
            const float f = fractions[k], keep = 1.0f - f;
            const int count = 65536 + static_cast<int> (k % 30);
            ResampleCore::mixRows (upper.data(), lower.data(), out.data(), count, f, keep);

            for (int j = 0; j < count; ++j)
                differing += out[static_cast<std::size_t> (j)] != mixedByte (upper[static_cast<std::size_t> (j)], lower[static_cast<std::size_t> (j)], f, keep);
        }

        EXPECT_EQ (differing, 0) << path;
    });
}

// The column mixers and mixColumns give the bytes of the plain rules for taps of every kind of
// resize, on random rows with extreme bytes, on every path.
TEST (ResampleCore, ColumnMixersEqualThePlainMixes)
{
    std::mt19937 random (11);
    std::uniform_int_distribution<int> byte (0, 255);

    for (const auto& r : resizes)
    {
        const auto positions = columnPositions (r.sourceWidth, r.width, r.mirrored, r.jitter, random);
        std::vector<ResampleCore::MaskTap> maskTaps;
        std::vector<ResampleCore::LinearTap> rgbaTaps;

        for (const float p : positions)
        {
            rgbaTaps.push_back (ResampleCore::linearTap (p, r.sourceWidth));
            const auto& t = rgbaTaps.back();
            maskTaps.push_back ({ t.i0, t.i1, static_cast<int> (t.f * 256.0f) });
        }

        const ResampleCore::MaskColumnMixer maskMixer (maskTaps, r.sourceWidth);
        const ResampleCore::RgbaColumnMixer rgbaMixer (rgbaTaps, r.sourceWidth);
        const auto n = static_cast<std::size_t> (r.width);

        for (int row = 0; row < 3; ++row)
        {
            // Exactly the row's bytes, so a read past its end shows under the address sanitizer.
            std::vector<std::uint8_t> maskRow (static_cast<std::size_t> (r.sourceWidth)), rgbaRow (maskRow.size() * 4);

            for (auto& b : maskRow) b = static_cast<std::uint8_t> (row == 0 ? 255 * (byte (random) & 1) : byte (random));
            for (auto& b : rgbaRow) b = static_cast<std::uint8_t> (row == 0 ? 255 * (byte (random) & 1) : byte (random));

            onEveryPath ([&] (const char* path)
            {
                std::vector<std::uint8_t> mask (n), rgba (n * 4), columns (n * 4);
                maskMixer.mix (maskRow.data(), mask.data());
                rgbaMixer.mix (rgbaRow.data(), rgba.data());
                ResampleCore::mixColumns (rgbaRow.data(), rgbaTaps.data(), r.width, columns.data());
                int differing = 0;

                for (std::size_t i = 0; i < n; ++i)
                {
                    const auto& t = maskTaps[i];
                    differing += mask[i] != ResampleCore::mixMaskByte (maskRow[static_cast<std::size_t> (t.i0)], maskRow[static_cast<std::size_t> (t.i1)], t.w);

                    for (std::size_t ch = 0; ch < 4; ++ch)
                    {
                        const auto& tap = rgbaTaps[i];
                        const auto expected = mixedByte (rgbaRow[static_cast<std::size_t> (tap.i0) * 4 + ch],
                                                         rgbaRow[static_cast<std::size_t> (tap.i1) * 4 + ch], tap.f, tap.keep);
                        differing += rgba[i * 4 + ch] != expected;
                        differing += columns[i * 4 + ch] != expected;
                    }
                }

                EXPECT_EQ (differing, 0) << r.sourceWidth << " to " << r.width << " row " << row << " " << path;
            });
        }
    }
}
