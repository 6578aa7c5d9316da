#include "imaging/filters/ResampleCore.h"
#include "imaging/pixels/PixelColour.h"

#include <gtest/gtest.h>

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
