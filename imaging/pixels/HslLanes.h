#pragma once

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

/** Steps the vector conversions between red, green, blue and hue, saturation, lightness share,
    eight pixels or colours at once: the first steps from packed pixels (alpha, red, green, blue
    bytes), and the lightness terms of the way back.
*/
namespace HslLanes
{
    struct Terms
    {
        __m256i pixels;        ///< the eight packed pixels
        __m256i r, g, b;       ///< their channels
        __m256i mx, mn;        ///< the largest and the smallest channel
        __m256i sum, range;    ///< max + min, max - min
        __m256i grey;          ///< all ones where the range is 0
        __m256i d;             ///< the saturation's divisor: the sum below lightness 128, else 511 - sum
    };

    /** The terms of the eight pixels at p (32 bytes, any alignment). */
    __attribute__ ((target ("avx2"), always_inline)) inline void load (const std::uint8_t* p, Terms& t) noexcept
    {
        const __m256i byteMask = _mm256_set1_epi32 (255);
        t.pixels = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (p));
        t.r = _mm256_and_si256 (_mm256_srli_epi32 (t.pixels, 8), byteMask);
        t.g = _mm256_and_si256 (_mm256_srli_epi32 (t.pixels, 16), byteMask);
        t.b = _mm256_srli_epi32 (t.pixels, 24);
        t.mx = _mm256_max_epi32 (_mm256_max_epi32 (t.r, t.g), t.b);
        t.mn = _mm256_min_epi32 (_mm256_min_epi32 (t.r, t.g), t.b);
        t.sum = _mm256_add_epi32 (t.mx, t.mn);
        t.range = _mm256_sub_epi32 (t.mx, t.mn);
        t.grey = _mm256_cmpeq_epi32 (t.range, _mm256_setzero_si256());

        const __m256i dark = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (256), t.sum);
        t.d = _mm256_blendv_epi8 (_mm256_sub_epi32 (_mm256_set1_epi32 (511), t.sum), t.sum, dark);
    }

    /** The way back's two whole-number lightness terms of eight colours (saturations s and
        lightnesses l on 0..255): a = (s + 255) l below lightness 128, else 255 (l + s) - l s;
        b = 510 l - a.
    */
    __attribute__ ((target ("avx2"), always_inline)) inline void lightnessTerms (__m256i s, __m256i l, __m256i& a, __m256i& b) noexcept
    {
        const __m256i dark = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (128), l);
        const __m256i darkA = _mm256_mullo_epi32 (_mm256_add_epi32 (s, _mm256_set1_epi32 (255)), l);
        const __m256i lightA = _mm256_sub_epi32 (_mm256_mullo_epi32 (_mm256_add_epi32 (l, s), _mm256_set1_epi32 (255)),
                                                 _mm256_mullo_epi32 (l, s));
        a = _mm256_blendv_epi8 (lightA, darkA, dark);
        b = _mm256_sub_epi32 (_mm256_mullo_epi32 (l, _mm256_set1_epi32 (510)), a);
    }
}
#endif
