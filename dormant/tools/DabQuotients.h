#pragma once

// Every x86-64 processor has SSE2.
#include <emmintrin.h>

/** Exact whole-number division of four lanes at once, as the colour dabs blend their channels.

    For 1 <= t <= 255 and 0 <= n <= 255 x t, floor(n / t) is the truncated float product of n and
    the reciprocal of t raised by 2^-20: the roundings of 1 / t, of the raise and of the product
    stay within 20 x 2^-24 of the true ratio, which then lies above n / t yet, as n / t is at least
    1 / t below the next whole number and at most 256, below that number.
*/
namespace DabQuotients
{
    /** The raised reciprocal of each lane of totals (1 .. 255; a lane of 0 gives infinity). */
    inline __m128 raisedReciprocals (__m128i totals) noexcept
    {
        const __m128 reciprocal = _mm_div_ps (_mm_set1_ps (1.0f), _mm_cvtepi32_ps (totals));
        return _mm_mul_ps (reciprocal, _mm_set1_ps (1.0f + 1.0f / 1048576.0f));
    }

    /** floor(n / t) in each lane, given t's raised reciprocal (0 <= n <= 255 x t). */
    inline __m128i quotients (__m128i numerators, __m128 raised) noexcept
    {
        return _mm_cvttps_epi32 (_mm_mul_ps (_mm_cvtepi32_ps (numerators), raised));
    }
}
