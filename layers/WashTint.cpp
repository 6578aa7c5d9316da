/*
 * Tints wash pixels one at a time and directs whole rows to the scalar or vector code. The
 * constructor turns the two settings into 256-entry tables for the vector kernels, while tint()
 * uses the settings directly; both must describe the same tint, because the kernels send some
 * pixels back to tint(). The row functions do not check the kernel they are given, so it has to
 * come from fastest() or pass isAvailable() first.
 */
#include "layers/WashTint.h"

#include "imaging/pixels/ColourConversions.h"
#include "imaging/pixels/PixelColour.h"

#include <vector>

WashTint::WashTint (float hueShiftAmount, float towardsWhiteToUse) noexcept
    : hueShift (hueShiftAmount), towardsWhite (towardsWhiteToUse)
{
    const std::uint32_t white = PixelColour::pack (255, 255, 255, 255);

    for (int v = 0; v < 256; ++v)
    {
        shiftedHue[v] = hueShift.shifted[v];
        shiftedHueBytes[v] = hueShift.shifted[v];
        // White is 255 in all four bytes, so one table made through the alpha byte serves every
        // channel. With towardsWhite 0.25, v = 100 gives 63.75 + 75 = 138.75, stored as 138.
        whiteBytes[v] = static_cast<std::uint8_t> (PixelColour::alpha (PixelColour::blendPixelTowards (PixelColour::pack (v, 0, 0, 0), white, towardsWhite)));
    }
}

std::uint32_t WashTint::tint (std::uint32_t wash) const noexcept
{
    std::uint8_t tinted[4];
    PixelColour::store (tinted, wash);
    hueShift.apply (tinted);
    return PixelColour::blendPixelTowards (PixelColour::load (tinted), PixelColour::pack (255, 255, 255, 255), towardsWhite);
}

const std::uint16_t* WashTint::flatBytes() noexcept
{
    static const std::vector<std::uint16_t> table = []
    {
        std::vector<std::uint16_t> bytes (65536 + 1, 0);

        for (int s = 0; s < 256; ++s)
            for (int l = 0; l < 256; ++l)
            {
                double p, q;
                ColourConversionsDetail::lightnessTerms (s, l, p, q);
                // Hue units 200 and 100 lie on the ramp's low and high flat parts.
                const int low = hslChannel255Truncated (p, q, 200.0);
                const int high = hslChannel255Truncated (p, q, 100.0);
                // The kernels rely on this layout: s = 2, l = 5 sits at entry 517, and a shift by
                // 8 picks the high flat byte over the low one.
                bytes[static_cast<std::size_t> (s * 256 + l)] = static_cast<std::uint16_t> (low | high << 8);
            }

        return bytes;
    }();

    return table.data();
}

bool WashTint::isAvailable (Kernel kernel) noexcept
{
    switch (kernel)
    {
        case Kernel::scalar: return true;
       #if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        case Kernel::avx2:
        {
            // The init call comes first so that the answer also holds if this runs during static
            // initialisation.
            static const bool runs = [] { __builtin_cpu_init(); return __builtin_cpu_supports ("avx2") != 0; }();
            return runs;
        }
        case Kernel::avx512:
        {
            static const bool runs = []
            {
                __builtin_cpu_init();
                // AVX2 is required as well because the AVX-512 kernels hand their last pixels,
                // fewer than sixteen, to the AVX2 ones.
                return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512bw")
                    && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512vbmi");
            }();
            return runs;
        }
       #else
        case Kernel::avx2:   return false;
        case Kernel::avx512: return false;
       #endif
    }

    return false;
}

WashTint::Kernel WashTint::fastest() noexcept
{
    static const Kernel best = isAvailable (Kernel::avx512) ? Kernel::avx512
                             : isAvailable (Kernel::avx2)   ? Kernel::avx2
                                                            : Kernel::scalar;
    return best;
}

void WashTint::tintRow (const std::uint8_t* wash, std::uint32_t* out, int width, Kernel kernel) const noexcept
{
   #if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (kernel == Kernel::avx512)
        return tintRowAvx512 (wash, out, width);

    if (kernel == Kernel::avx2)
        return tintRowAvx2 (wash, out, width);
   #else
    static_cast<void> (kernel);
   #endif

    for (int x = 0; x < width; ++x)
        out[x] = tint (PixelColour::load (wash + x * 4));
}

void WashTint::hslToPixels (const std::int32_t* hue, const std::int32_t* saturation, const std::int32_t* lightness,
                            int count, std::uint8_t* pixels, Kernel kernel) noexcept
{
   #if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (kernel == Kernel::avx512)
        return hslToPixelsAvx512 (hue, saturation, lightness, count, pixels);

    if (kernel == Kernel::avx2)
        return hslToPixelsAvx2 (hue, saturation, lightness, count, pixels);
   #else
    static_cast<void> (kernel);
   #endif

    for (int i = 0; i < count; ++i)
    {
        // The bytes go in as hue, lightness, saturation, not in the order of the parameters, and
        // are converted in place. p[0] is left untouched, which keeps the alpha. The AVX2 kernel
        // also comes here for its flagged colours, one at a time, and for its remainder, where a
        // count of 0 does nothing.
        std::uint8_t* p = pixels + i * 4;
        p[1] = static_cast<std::uint8_t> (hue[i]);
        p[2] = static_cast<std::uint8_t> (lightness[i]);
        p[3] = static_cast<std::uint8_t> (saturation[i]);
        pixelFromHsl255 (p[1], p[2], p[3]);
    }
}
