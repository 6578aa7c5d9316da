/*
 * Recolours a picture through two lookup tables, one for each colour, indexed by a pixel's channel
 * sum. applyTwoToneMap builds both tables, then row bands read them while writing their own rows.
 * A row goes eight pixels at a time where AVX2 can be used, and mapPixel does the rest, so a
 * change to the arithmetic of one path has to be made in the other too. The random tint at the end
 * works apart from the map.
 */
#include "layers/TwoToneMap.h"

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/ColourConversions.h"

#include <atomic>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
    // Alpha is the lowest byte of a packed colour, so opaque black has only that byte set.
    constexpr std::uint32_t opaqueBlack = 0x000000ffu;
    constexpr std::uint32_t opaqueWhite = 0xffffffffu;

    // The ramp value of a channel sum depends only on the sum (0 to 765), so both ramps are
    // tabulated once per call.
    void buildRamp (std::uint32_t colour, std::uint32_t* ramp) noexcept
    {
        for (int sum = 0; sum <= 765; ++sum)
        {
            const float t = static_cast<float> (sum) / 765.0f;

            // 765 is odd, so no sum lands on t = 0.5: sums 382 and 383 both give m of about
            // 0.9987, the closest a ramp gets to its colour. Sums 0 and 765 give m = 0, plain
            // black and plain white.
            if (t <= 0.5f)
            {
                const float m = static_cast<float> (2.0 * static_cast<double> (t));
                ramp[sum] = blendPixelTowards (opaqueBlack, colour, m);
            }
            else
            {
                const float m = 1.0f - 2.0f * (t - 0.5f);
                ramp[sum] = blendPixelTowards (opaqueWhite, colour, m);
            }
        }
    }

    /** One pixel at p: its ramp colour, mixed by o / 255 toward the second ramp when o > 0; the
        pixel's alpha is kept.
    */
    inline void mapPixel (std::uint8_t* p, const std::uint32_t* mainRamp, const std::uint32_t* secondRamp) noexcept
    {
        const int r = p[1], g = p[2], b = p[3];
        const int sum = r + g + b;
        // The weights add up to 1, so o stays within 0 to 255 and o / 255 within 0 to 1. Pure blue
        // gives 191.25, an amount of 0.75 toward the second ramp; pure red gives 31.875, an amount
        // of 0.125.
        const float o = 0.125f * static_cast<float> (r) + 0.125f * static_cast<float> (g)
                      + 0.75f * static_cast<float> (b);

        std::uint32_t mapped = mainRamp[sum];

        if (o > 0.0f)
            mapped = blendPixelTowards (mapped, secondRamp[sum], o / 255.0f);

        // The store writes all four bytes, including the ramp's alpha, so the pixel's own alpha is
        // read before it and put back after.
        const std::uint8_t a = p[0];
        PixelColour::store (p, mapped);
        p[0] = a;
    }

    // Relaxed order is enough because the flag guards no other data.
    std::atomic<bool> avx2Refused { false };

#if defined(__GNUC__) && defined(__x86_64__)
    bool canMapEightAtATime() noexcept
    {
        // The processor is asked once, but the refusal is read on each call so that a test can
        // switch paths between two maps.
        static const bool supported = __builtin_cpu_supports ("avx2") != 0;
        return supported && ! avx2Refused.load (std::memory_order_relaxed);
    }

    /** One channel of blendPixelTowards for eight pixels: int(c x amount + o x keep), clamped to
        0..255 (max with 0 first, which also turns NaN into 0, as clampByteFromFloat does).
    */
    template <int shift>
    __attribute__ ((target ("avx2")))
    inline __m256i blendChannel (__m256i towards, __m256i from, __m256 amount, __m256 keep) noexcept
    {
        const __m256i byteMask = _mm256_set1_epi32 (0xff);
        const __m256 c = _mm256_cvtepi32_ps (_mm256_and_si256 (_mm256_srli_epi32 (towards, shift), byteMask));
        const __m256 o = _mm256_cvtepi32_ps (_mm256_and_si256 (_mm256_srli_epi32 (from, shift), byteMask));
        // Multiply and add stay separate: a fused step rounds once instead of twice, which could
        // change a truncated byte.
        __m256 v = _mm256_add_ps (_mm256_mul_ps (c, amount), _mm256_mul_ps (o, keep));
        // Zero has to stay the second operand, since _mm256_max_ps returns that one when v is NaN.
        v = _mm256_min_ps (_mm256_max_ps (v, _mm256_setzero_ps()), _mm256_set1_ps (255.0f));
        return _mm256_slli_epi32 (_mm256_cvttps_epi32 (v), shift);
    }

    /** mapPixel over the row's pixels eight at a time, each lane making mapPixel's float
        operations in its order; the branch on o is a select. @returns the pixels done
    */
    __attribute__ ((target ("avx2")))
    int mapRowEightAtATime (std::uint8_t* p, int width, const std::uint32_t* mainRamp, const std::uint32_t* secondRamp) noexcept
    {
        const __m256i byteMask = _mm256_set1_epi32 (0xff);
        const __m256 eighth = _mm256_set1_ps (0.125f), threeQuarters = _mm256_set1_ps (0.75f);
        const __m256 v255 = _mm256_set1_ps (255.0f), one = _mm256_set1_ps (1.0f);
        int x = 0;

        // Stops before a load would pass the row's end: a width of 21 gives 16 pixels here and
        // leaves 5 to the caller.
        for (; x + 8 <= width; x += 8)
        {
            auto* at = reinterpret_cast<__m256i*> (p + x * 4);
            const __m256i pixels = _mm256_loadu_si256 (at);
            const __m256i r = _mm256_and_si256 (_mm256_srli_epi32 (pixels, 8), byteMask);
            const __m256i g = _mm256_and_si256 (_mm256_srli_epi32 (pixels, 16), byteMask);
            // Blue is the top byte, so the shift alone isolates it without a mask.
            const __m256i b = _mm256_srli_epi32 (pixels, 24);
            const __m256i sum = _mm256_add_epi32 (_mm256_add_epi32 (r, g), b);
            const __m256 o = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (eighth, _mm256_cvtepi32_ps (r)),
                                                           _mm256_mul_ps (eighth, _mm256_cvtepi32_ps (g))),
                                            _mm256_mul_ps (threeQuarters, _mm256_cvtepi32_ps (b)));

            // The sums are at most 765, so the gathers stay inside the 766 entries; the scale 4 is
            // the size of an entry in bytes.
            const __m256i mapped = _mm256_i32gather_epi32 (reinterpret_cast<const int*> (mainRamp), sum, 4);
            const __m256i second = _mm256_i32gather_epi32 (reinterpret_cast<const int*> (secondRamp), sum, 4);
            const __m256 amount = _mm256_div_ps (o, v255);
            const __m256 keep = _mm256_sub_ps (one, amount);

            const __m256i mixed = _mm256_or_si256 (_mm256_or_si256 (blendChannel<8> (second, mapped, amount, keep),
                                                                    blendChannel<16> (second, mapped, amount, keep)),
                                                   blendChannel<24> (second, mapped, amount, keep));
            // The comparison fills a whole lane with ones or zeros, so the byte-wise blend below
            // picks whole pixels.
            const __m256i positive = _mm256_castps_si256 (_mm256_cmp_ps (o, _mm256_setzero_ps(), _CMP_GT_OQ));
            // Clears the low byte, where mapped still carries the ramp's alpha, before the pixel's
            // own alpha is combined in.
            const __m256i colour = _mm256_andnot_si256 (byteMask, _mm256_blendv_epi8 (mapped, mixed, positive));
            _mm256_storeu_si256 (at, _mm256_or_si256 (colour, _mm256_and_si256 (pixels, byteMask)));
        }

        return x;
    }
#else
    // With no vector code in the build, each row falls to mapPixel from its first pixel.
    bool canMapEightAtATime() noexcept { return false; }
    int mapRowEightAtATime (std::uint8_t*, int, const std::uint32_t*, const std::uint32_t*) noexcept { return 0; }
#endif
}

void applyTwoToneMap (KwImageRgbaBytes& picture, std::uint32_t mainColour, std::uint32_t secondaryColour,
                      int numBands) noexcept
{
    if (! picture.isValid())
        return;

    // One entry for each sum from 0 to 765, both ends included. The bands use these arrays by
    // reference, so they must finish before this function returns.
    std::uint32_t mainRamp[766];
    std::uint32_t secondRamp[766];
    buildRamp (mainColour, mainRamp);
    buildRamp (secondaryColour, secondRamp);

    const int width = picture.getWidth();
    // Read once before the bands start, so that one call uses the same path throughout even if the
    // test hook changes meanwhile.
    const bool wide = canMapEightAtATime();

    ParallelRows::run (picture.getHeight(), [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* p = picture.getRowPointer (y);
            const int done = wide ? mapRowEightAtATime (p, width, mainRamp, secondRamp) : 0;

            for (int x = done; x < width; ++x)
                mapPixel (p + x * 4, mainRamp, secondRamp);
        }
    }, numBands);
}

void twoToneMapRefuseAvx2ForTests (bool refuse) noexcept
{
    avx2Refused.store (refuse, std::memory_order_relaxed);
}

std::uint32_t randomTwoToneColour (float r, std::uint32_t keepAlphaFrom) noexcept
{
    // The two lightness terms of saturation 84/255 and lightness 150/255.
    constexpr double t1 = 0.4525951557093426;
    // With s = 0.3294 and l = 0.5882, t2 is l + s - l x s = 0.7239 and t1 is 2l - t2 = 0.4526.
    constexpr double t2 = 0.7238754325259515;

    // Truncation gives 0 to 359, but the offsets take the arguments below from -120 to 479, so
    // hueToChannelByte has to handle hues outside one turn. A draw of 0.5 gives h = 180 and passes
    // 300, 180 and 60.
    const int h = static_cast<int> (r * 360.0f);
    return PixelColour::pack (PixelColour::alpha (keepAlphaFrom),
                              hueToChannelByte (t1, t2, h + 120),
                              hueToChannelByte (t1, t2, h),
                              hueToChannelByte (t1, t2, h - 120));
}
