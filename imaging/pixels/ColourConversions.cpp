/*
 * Converts runs of pixels to and from whole-number hue, saturation and lightness, on a 0..255 or a
 * 0..360 hue circle. Each conversion function picks a circle type, whose constants and scalar
 * functions fill in the shared templates. Those choose the AVX2 loop or the scalar loop once per
 * run. The AVX2 loops take eight pixels at a time, then pass to the scalar code the pixels where
 * rounding meets an exact tie and the last few that do not fill a group.
 */
#include "imaging/pixels/ColourConversions.h"
#include "imaging/pixels/HslLanes.h"

#include <atomic>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #define MORVANE_HSL_AVX2 1
 #include <immintrin.h>
#endif

namespace
{
    std::atomic<bool> avx2Refused { false };

    /** The two hue circles of the pixel-run conversions: the 0..255 one and degrees. Ramp
        values are whole numbers over `rampDenominator` (see hsl255ChannelInIntegers and
        hslChannelInIntegers); `rampReciprocal` is ceil(2^42 / (2 x rampDenominator)).
    */
    struct Circle255
    {
        // The sixth is 42.5 units here, so twoSixths (85) and the ramp limits hold doubled values
        // to stay whole: 85 for the end of the rise, 340 for the point 170 where the fall ends.
        static constexpr int turn = 255, twoSixths = 85, third = 85, rampTop = 85, rampEnd = 340;
        static constexpr int rampDenominator = 21675, rampReciprocal = 101454361;

        static void toHsl (int r, int g, int b, std::int32_t& h, std::int32_t& s, std::int32_t& l) noexcept { convertRgbToHsl255InIntegers (r, g, b, h, s, l); }
        static void fromHsl (int h, int s, int l, int& r, int& g, int& b) noexcept { convertHslToRgb255InIntegers (h, s, l, r, g, b); }
    };

    struct CircleDegrees
    {
        static constexpr int turn = 360, twoSixths = 120, third = 120, rampTop = 60, rampEnd = 240;
        static constexpr int rampDenominator = 15300, rampReciprocal = 143727011;

        static void toHsl (int r, int g, int b, std::int32_t& h, std::int32_t& s, std::int32_t& l) noexcept { convertRgbToHslInIntegers (r, g, b, h, s, l); }
        static void fromHsl (int h, int s, int l, int& r, int& g, int& b) noexcept { convertHslToRgbInIntegers (h, s, l, r, g, b); }
    };

    template <typename Circle>
    void pixelsToHslScalar (const std::uint8_t* pixels, int count, std::int32_t* hue,
                            std::int32_t* saturation, std::int32_t* lightness) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const std::uint8_t* p = pixels + i * 4;
            Circle::toHsl (p[1], p[2], p[3], hue[i], saturation[i], lightness[i]);
        }
    }

    template <typename Circle>
    void hslToPixelsScalar (const std::int32_t* hue, const std::int32_t* saturation, const std::int32_t* lightness,
                            int count, std::uint8_t* pixels) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            int r, g, b;
            Circle::fromHsl (hue[i], saturation[i], lightness[i], r, g, b);
            std::uint8_t* p = pixels + i * 4;
            // Byte 0, the alpha, is not written. The casts lose nothing as long as lightness is
            // within 0..255: a saturation of 0 passes it through unclamped.
            p[1] = static_cast<std::uint8_t> (r);
            p[2] = static_cast<std::uint8_t> (g);
            p[3] = static_cast<std::uint8_t> (b);
        }
    }

   #if MORVANE_HSL_AVX2
    bool hasAvx2() noexcept
    {
        static const bool has = __builtin_cpu_supports ("avx2") != 0;
        return has;
    }

    /** (n x m) >> 32 in each lane, unsigned, from the two 64-bit products of the even and the odd lanes. */
    __attribute__ ((target ("avx2"))) inline __m256i multiplyHigh (__m256i n, __m256i m) noexcept
    {
        const __m256i even = _mm256_srli_epi64 (_mm256_mul_epu32 (n, m), 32);
        const __m256i odd = _mm256_mul_epu32 (_mm256_srli_epi64 (n, 32), _mm256_srli_epi64 (m, 32));
        // The odd products already have their high halves in the odd lanes; mask 0xaa takes lanes
        // 1, 3, 5 and 7 from them.
        return _mm256_blend_epi32 (even, odd, 0xaa);
    }

    /** ColourConversionsDetail::divideSmall in each lane: the multipliers come from its table. */
    __attribute__ ((target ("avx2"))) inline __m256i divideSmallLanes (__m256i n, __m256i d) noexcept
    {
        // d indexes the table directly, so it must lie in 0..510. Entries 0 and 1 hold 0, so those
        // divisors give 0 rather than a fault.
        const auto* table = reinterpret_cast<const int*> (ColourConversionsDetail::smallReciprocals.multiplier);
        return multiplyHigh (n, _mm256_i32gather_epi32 (table, d, 4));
    }

    /** Eight pixels at a time as rgbToHslOnCircleInIntegers; a pixel whose hue is an exact
        halfway case goes to the scalar code, which hands it to single precision.
    */
    template <typename Circle>
    __attribute__ ((target ("avx2")))
    void pixelsToHslAvx2 (const std::uint8_t* pixels, int count, std::int32_t* hue,
                             std::int32_t* saturation, std::int32_t* lightness) noexcept
    {
        const __m256i zero = _mm256_setzero_si256();
        int i = 0;

        for (; i + 8 <= count; i += 8)
        {
            HslLanes::Terms t;
            HslLanes::load (pixels + i * 4, t);
            const __m256i r = t.r, g = t.g, b = t.b, mx = t.mx, sum = t.sum, range = t.range, grey = t.grey, d = t.d;

            // A grey gets saturation 0 from the division itself (d / 2d, or 0 / 0 with
            // multiplier 0 for black).
            const __m256i sat = divideSmallLanes (_mm256_add_epi32 (_mm256_mullo_epi32 (range, _mm256_set1_epi32 (510)), d),
                                                  _mm256_add_epi32 (d, d));

            // The hue is kept as a whole numerator n over range, in sixths of the circle; the
            // green and blue cases start 2 and 4 sixths on.
            const __m256i range2 = _mm256_add_epi32 (range, range);
            const __m256i fromRed = _mm256_sub_epi32 (g, b);
            const __m256i fromGreen = _mm256_add_epi32 (_mm256_sub_epi32 (b, r), range2);
            const __m256i fromBlue = _mm256_add_epi32 (_mm256_sub_epi32 (r, g), _mm256_add_epi32 (range2, range2));
            __m256i n = _mm256_blendv_epi8 (fromBlue, fromGreen, _mm256_cmpeq_epi32 (g, mx));
            // Red is blended last so that it wins a tie for the maximum, as the scalar code tests
            // red first.
            n = _mm256_blendv_epi8 (n, fromRed, _mm256_cmpeq_epi32 (r, mx));
            // A negative n goes one turn higher. In degrees, (200, 50, 100) has range 150 and n =
            // -50 + 900 = 850; twice below is 120 x 850 + 150 = 102150, and divided by 300 it
            // gives hue 340.
            n = _mm256_add_epi32 (n, _mm256_and_si256 (_mm256_cmpgt_epi32 (zero, n),
                                                       _mm256_mullo_epi32 (range, _mm256_set1_epi32 (6))));

            const __m256i twice = _mm256_add_epi32 (_mm256_mullo_epi32 (n, _mm256_set1_epi32 (Circle::twoSixths)), range);
            const __m256i quotient = divideSmallLanes (twice, range2);
            // No remainder means the hue was a whole number and a half: (120, 1, 0) in degrees is
            // 0.5, with 240 / 240 = 1 exactly. Greys are masked out because their 0 = 0 would also
            // count as a tie.
            const __m256i halfway = _mm256_andnot_si256 (grey, _mm256_cmpeq_epi32 (_mm256_mullo_epi32 (quotient, range2), twice));

            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (hue + i), _mm256_andnot_si256 (grey, quotient));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (saturation + i), sat);
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (lightness + i), _mm256_srli_epi32 (_mm256_add_epi32 (sum, _mm256_set1_epi32 (1)), 1));

            // Each round takes the lowest marked lane and clears its bit: 36 gives lanes 2 and 5.
            // This has to follow the stores above, since it overwrites their results.
            for (int lanes = _mm256_movemask_ps (_mm256_castsi256_ps (halfway)); lanes != 0; lanes &= lanes - 1)
            {
                const int k = i + __builtin_ctz (static_cast<unsigned> (lanes));
                pixelsToHslScalar<Circle> (pixels + k * 4, 1, hue + k, saturation + k, lightness + k);
            }
        }

        pixelsToHslScalar<Circle> (pixels + i * 4, count - i, hue + i, saturation + i, lightness + i);
    }

    /** One channel of eight colours as hsl255ChannelInIntegers or hslChannelInIntegers, with the
        lanes whose byte is an exact halfway case marked in halfway.
    */
    template <typename Circle>
    __attribute__ ((target ("avx2"))) inline __m256i hslChannelLanes (__m256i a, __m256i b, __m256i x, __m256i& halfway) noexcept
    {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i turn = _mm256_set1_epi32 (Circle::turn);

        // One wrap is enough for a hue within one turn moved by a third: 200 + 85 = 285 becomes
        // 30. A value wrapped down stays above 0, so the next line leaves it alone.
        x = _mm256_sub_epi32 (x, _mm256_and_si256 (_mm256_cmpgt_epi32 (x, turn), turn));
        x = _mm256_add_epi32 (x, _mm256_and_si256 (_mm256_cmpgt_epi32 (zero, x), turn));

        // The ramp's rise in whole units: up with x over the first sixth, flat to the half turn,
        // down to two thirds, then 0 (on the 0..255 circle x and the sixth are doubled).
        const __m256i up = Circle::turn == 255 ? _mm256_add_epi32 (x, x) : x;
        // On the 0..255 circle x = 30 rises 60, x = 128 falls to 340 - 256 = 84, and x = 200 would
        // give -60, which the maximum turns into 0.
        const __m256i rise = _mm256_max_epi32 (zero, _mm256_min_epi32 (_mm256_set1_epi32 (Circle::rampTop),
                                                  _mm256_min_epi32 (up, _mm256_sub_epi32 (_mm256_set1_epi32 (Circle::rampEnd), up))));
        // With saturation 255 and lightness 100 on the 0..255 circle, a = 51000 and b = 0; at rise
        // 60 v is 3060000, twice 6141675, and the byte 6141675 / 43350 = 141, truncated.
        const __m256i v = _mm256_add_epi32 (_mm256_mullo_epi32 (b, _mm256_set1_epi32 (Circle::rampTop)),
                                            _mm256_mullo_epi32 (_mm256_sub_epi32 (a, b), rise));
        const __m256i twice = _mm256_add_epi32 (_mm256_add_epi32 (v, v), _mm256_set1_epi32 (Circle::rampDenominator));

        // twice / D (D = 2 x rampDenominator) as (twice x ceil(2^42 / D)) >> 42: exact for every
        // twice below 2^42 / D (above 10^8); twice stays under 2.3 x 10^7.
        const __m256i byte = _mm256_srli_epi32 (multiplyHigh (twice, _mm256_set1_epi32 (Circle::rampReciprocal)), 10);

        // Marks are added to those of the earlier channels, so a tie in one channel marks the
        // whole colour and the caller must start halfway at zero.
        halfway = _mm256_or_si256 (halfway, _mm256_cmpeq_epi32 (_mm256_mullo_epi32 (byte, _mm256_set1_epi32 (2 * Circle::rampDenominator)), twice));
        // No lower clamp is needed: for saturation and lightness in 0..255 the terms keep 0 <= b
        // <= a, so v is not negative.
        return _mm256_min_epi32 (byte, _mm256_set1_epi32 (255));
    }

    /** Eight colours at a time as convertHslToRgb255InIntegers or convertHslToRgbInIntegers; a
        colour with a halfway byte goes to the scalar code, which hands that byte to double precision.
    */
    template <typename Circle>
    __attribute__ ((target ("avx2")))
    void hslToPixelsAvx2 (const std::int32_t* hue, const std::int32_t* saturation, const std::int32_t* lightness,
                             int count, std::uint8_t* pixels) noexcept
    {
        const __m256i zero = _mm256_setzero_si256();
        int i = 0;

        for (; i + 8 <= count; i += 8)
        {
            const __m256i h = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (hue + i));
            const __m256i s = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (saturation + i));
            const __m256i l = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (lightness + i));

            __m256i a, b;
            HslLanes::lightnessTerms (s, l, a, b);

            __m256i halfway = zero;
            const __m256i third = _mm256_set1_epi32 (Circle::third);
            const __m256i red = hslChannelLanes<Circle> (a, b, _mm256_add_epi32 (h, third), halfway);
            const __m256i green = hslChannelLanes<Circle> (a, b, h, halfway);
            const __m256i blue = hslChannelLanes<Circle> (a, b, _mm256_sub_epi32 (h, third), halfway);

            const __m256i grey = _mm256_cmpeq_epi32 (s, zero);
            // Bytes 1, 2 and 3 of a little-endian lane are red, green and blue; byte 0 stays clear
            // for the alpha.
            const __m256i rgb = _mm256_or_si256 (_mm256_or_si256 (_mm256_slli_epi32 (red, 8), _mm256_slli_epi32 (green, 16)),
                                                 _mm256_slli_epi32 (blue, 24));
            // Copies l into the three colour bytes, 0x20 giving 0x20202000; an l above 255 would
            // spill into the neighbouring byte.
            const __m256i greyRgb = _mm256_mullo_epi32 (l, _mm256_set1_epi32 (0x01010100));

            auto* out = reinterpret_cast<__m256i*> (pixels + i * 4);
            // The old alpha has to be picked up before the store, which writes all four bytes.
            const __m256i alpha = _mm256_and_si256 (_mm256_loadu_si256 (out), _mm256_set1_epi32 (255));
            _mm256_storeu_si256 (out, _mm256_or_si256 (alpha, _mm256_blendv_epi8 (rgb, greyRgb, grey)));

            for (int lanes = _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_andnot_si256 (grey, halfway))); lanes != 0; lanes &= lanes - 1)
            {
                const int k = i + __builtin_ctz (static_cast<unsigned> (lanes));
                hslToPixelsScalar<Circle> (hue + k, saturation + k, lightness + k, 1, pixels + k * 4);
            }
        }

        hslToPixelsScalar<Circle> (hue + i, saturation + i, lightness + i, count - i, pixels + i * 4);
    }
   #endif
}

namespace
{
    template <typename Circle>
    void pixelsToHsl (const std::uint8_t* pixels, int count, std::int32_t* hue, std::int32_t* saturation,
                      std::int32_t* lightness) noexcept
    {
       #if MORVANE_HSL_AVX2
        // The AVX2 functions use instructions that other processors lack, so they may only be
        // reached behind this check. Relaxed order is enough: the flag guards no other data.
        if (hasAvx2() && ! avx2Refused.load (std::memory_order_relaxed))
            return pixelsToHslAvx2<Circle> (pixels, count, hue, saturation, lightness);
       #endif

        pixelsToHslScalar<Circle> (pixels, count, hue, saturation, lightness);
    }

    template <typename Circle>
    void hslToPixels (const std::int32_t* hue, const std::int32_t* saturation, const std::int32_t* lightness,
                      int count, std::uint8_t* pixels) noexcept
    {
       #if MORVANE_HSL_AVX2
        if (hasAvx2() && ! avx2Refused.load (std::memory_order_relaxed))
            return hslToPixelsAvx2<Circle> (hue, saturation, lightness, count, pixels);
       #endif

        hslToPixelsScalar<Circle> (hue, saturation, lightness, count, pixels);
    }
}

// The hue can be 255 as well as 0 for nearly the same red: (255, 0, 1) rounds from 254.83 up to
// 255.
void convertPixelsToHsl255 (const std::uint8_t* pixels, int count, std::int32_t* hue, std::int32_t* saturation,
                            std::int32_t* lightness) noexcept
{
    pixelsToHsl<Circle255> (pixels, count, hue, saturation, lightness);
}

void convertHsl255ToPixels (const std::int32_t* hue, const std::int32_t* saturation, const std::int32_t* lightness,
                            int count, std::uint8_t* pixels) noexcept
{
    hslToPixels<Circle255> (hue, saturation, lightness, count, pixels);
}

void convertPixelsToHsl (const std::uint8_t* pixels, int count, std::int32_t* hue, std::int32_t* saturation,
                         std::int32_t* lightness) noexcept
{
    pixelsToHsl<CircleDegrees> (pixels, count, hue, saturation, lightness);
}

// A hue of 360 is accepted and acts as 0: 360 + 120 wraps to 120, and 360 itself sits at the foot
// of the ramp.
void convertHslToPixels (const std::int32_t* hue, const std::int32_t* saturation, const std::int32_t* lightness,
                         int count, std::uint8_t* pixels) noexcept
{
    hslToPixels<CircleDegrees> (hue, saturation, lightness, count, pixels);
}

void refuseAvx2HslForTests (bool refuse) noexcept
{
    // The flag is read only at the start of a run, so one already under way keeps the path it
    // chose.
    avx2Refused.store (refuse);
}
