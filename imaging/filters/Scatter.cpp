#include "imaging/filters/Scatter.h"

#include "imaging/pixels/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#if defined (__x86_64__)
 #include <immintrin.h>
#endif

namespace
{
    constexpr int minimumChunkRows = 64;
    constexpr double pi = 3.14159265358979323846;
    constexpr std::uint64_t step = 0x9e3779b97f4a7c15ull;   // RenderRandom's state step

    std::atomic<bool> wideRefused { false };

    /** One pixel's move exactly as the scatter defines it, from its three draws. */
    inline void exactMove (float a, float b, float c, float distance, float& dx, float& dy) noexcept
    {
        const float angle = static_cast<float> (static_cast<double> (a) * 2.0 * pi - pi);
        dx = std::floor (std::sin (angle) * (2.0f * distance * b - distance));
        dy = std::floor (std::cos (angle) * (2.0f * distance * c - distance));
    }

    /** Copies row[x] to (x + dx, y + dy) when that lies inside the mask. */
    inline void place (KwImageAlphaByte& mask, const std::uint8_t* row, int x, int y, double dx, double dy) noexcept
    {
        const double tx = static_cast<double> (x) + dx;
        const double ty = static_cast<double> (y) + dy;

        if (tx >= 0.0 && tx < static_cast<double> (mask.getWidth()) && ty >= 0.0 && ty < static_cast<double> (mask.getHeight()))
            mask.getRowPointer (static_cast<int> (ty))[static_cast<int> (tx)] = row[x];
    }

    /** Pixel (x, y): three draws, its move, and the copy. */
    inline void scatterPixel (KwImageAlphaByte& mask, const std::uint8_t* row, int x, int y, float distance, RenderRandom& random) noexcept
    {
        const float a = random.nextUnitFloat();
        const float b = random.nextUnitFloat();
        const float c = random.nextUnitFloat();
        float dx, dy;
        exactMove (a, b, c, distance, dx, dy);
        place (mask, row, x, y, static_cast<double> (dx), static_cast<double> (dy));
    }

    void scatterChunk (KwImageAlphaByte& mask, float distance, RenderRandom random, int y0, int y1) noexcept
    {
        const int width = mask.getWidth();

        for (int y = y0; y < y1; ++y)
        {
            const std::uint8_t* row = mask.getRowPointer (y);

            for (int x = 0; x < width; ++x)
                scatterPixel (mask, row, x, y, distance, random);
        }
    }

#if defined (__x86_64__)
    //==============================================================================
    // Eight pixels at a time with AVX-512: the draws, the angle and the move lengths are made
    // with the same operations in the same order as above. Sine and cosine come from a
    // double-precision series rounded to float, which can differ from the library's float
    // functions in the last bit: a move whose product lies so near a whole number that such a
    // bit could change its floor is made again the exact way. The moves are then placed one
    // pixel after the other, in raster order, as above (a value moved forward may move again).

    __attribute__ ((target ("avx512f,avx512dq")))
    inline __m512i mixLanes (__m512i z) noexcept
    {
        z = _mm512_mullo_epi64 (_mm512_xor_si512 (z, _mm512_srli_epi64 (z, 30)), _mm512_set1_epi64 ((long long) 0xbf58476d1ce4e5b9ull));
        z = _mm512_mullo_epi64 (_mm512_xor_si512 (z, _mm512_srli_epi64 (z, 27)), _mm512_set1_epi64 ((long long) 0x94d049bb133111ebull));
        return _mm512_xor_si512 (z, _mm512_srli_epi64 (z, 31));
    }

    /** RenderRandom::nextUnitFloat of the eight draws whose states are in `states`. */
    __attribute__ ((target ("avx512f,avx512dq")))
    inline __m256 unitFloats (__m512i states) noexcept
    {
        const __m256 f = _mm256_mul_ps (_mm512_cvtepi64_ps (_mm512_srli_epi64 (mixLanes (states), 40)), _mm256_set1_ps (1.0f / 16777216.0f));
        return _mm256_min_ps (f, _mm256_set1_ps (0.9999999f));
    }

    /** sin and cos of x (|x| <= 4), each within a few units of 1e-16. */
    __attribute__ ((target ("avx512f,avx512dq")))
    inline void sinCos (__m512d x, __m512d& sine, __m512d& cosine) noexcept
    {
        // x = k pi / 2 + r with |r| <= pi / 4; pi / 2 in two parts keeps r exact enough.
        const __m512d k = _mm512_roundscale_pd (_mm512_mul_pd (x, _mm512_set1_pd (2.0 / pi)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        __m512d r = _mm512_fnmadd_pd (k, _mm512_set1_pd (1.57079632679489655800e+00), x);
        r = _mm512_fnmadd_pd (k, _mm512_set1_pd (6.12323399573676603587e-17), r);
        const __m512d r2 = _mm512_mul_pd (r, r);

        // Taylor series to r^17 and r^18: the first term left out is below 1e-16 for |r| <= pi / 4.
        __m512d s = _mm512_set1_pd (1.0 / 355687428096000.0);
        s = _mm512_fmadd_pd (s, r2, _mm512_set1_pd (-1.0 / 1307674368000.0));
        s = _mm512_fmadd_pd (s, r2, _mm512_set1_pd (1.0 / 6227020800.0));
        s = _mm512_fmadd_pd (s, r2, _mm512_set1_pd (-1.0 / 39916800.0));
        s = _mm512_fmadd_pd (s, r2, _mm512_set1_pd (1.0 / 362880.0));
        s = _mm512_fmadd_pd (s, r2, _mm512_set1_pd (-1.0 / 5040.0));
        s = _mm512_fmadd_pd (s, r2, _mm512_set1_pd (1.0 / 120.0));
        s = _mm512_fmadd_pd (s, r2, _mm512_set1_pd (-1.0 / 6.0));
        s = _mm512_fmadd_pd (_mm512_mul_pd (s, r2), r, r);

        __m512d c = _mm512_set1_pd (1.0 / 6402373705728000.0);
        c = _mm512_fmadd_pd (c, r2, _mm512_set1_pd (-1.0 / 20922789888000.0));
        c = _mm512_fmadd_pd (c, r2, _mm512_set1_pd (1.0 / 87178291200.0));
        c = _mm512_fmadd_pd (c, r2, _mm512_set1_pd (-1.0 / 479001600.0));
        c = _mm512_fmadd_pd (c, r2, _mm512_set1_pd (1.0 / 3628800.0));
        c = _mm512_fmadd_pd (c, r2, _mm512_set1_pd (-1.0 / 40320.0));
        c = _mm512_fmadd_pd (c, r2, _mm512_set1_pd (1.0 / 720.0));
        c = _mm512_fmadd_pd (c, r2, _mm512_set1_pd (-1.0 / 24.0));
        c = _mm512_fmadd_pd (c, r2, _mm512_set1_pd (0.5));
        c = _mm512_fnmadd_pd (c, r2, _mm512_set1_pd (1.0));

        // Quadrant k mod 4: sin x = s, c, -s, -c and cos x = c, -s, -c, s.
        const __m512i q = _mm512_and_si512 (_mm512_cvtpd_epi64 (k), _mm512_set1_epi64 (3));
        const __mmask8 odd = _mm512_test_epi64_mask (q, _mm512_set1_epi64 (1));
        const __mmask8 sineNegative = _mm512_test_epi64_mask (q, _mm512_set1_epi64 (2));
        const __mmask8 cosineNegative = _mm512_test_epi64_mask (_mm512_add_epi64 (q, _mm512_set1_epi64 (1)), _mm512_set1_epi64 (2));
        const __m512d negativeZero = _mm512_set1_pd (-0.0);
        sine = _mm512_mask_blend_pd (odd, s, c);
        cosine = _mm512_mask_blend_pd (odd, c, s);
        sine = _mm512_mask_xor_pd (sine, sineNegative, sine, negativeZero);
        cosine = _mm512_mask_xor_pd (cosine, cosineNegative, cosine, negativeZero);
    }

    /** floor (v) of eight floats, and a mask of the lanes that lie too near a whole number (or are
        too large) for a last-bit difference in v to be ruled out.
    */
    __attribute__ ((target ("avx512f,avx512dq")))
    inline __m256 floorWithDoubt (__m256 v, __mmask8& doubtful) noexcept
    {
        const __m256 nearest = _mm256_round_ps (v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const __m256 gap = _mm256_andnot_ps (_mm256_set1_ps (-0.0f), _mm256_sub_ps (v, nearest));
        const __m256 size = _mm256_andnot_ps (_mm256_set1_ps (-0.0f), v);
        doubtful = static_cast<__mmask8> (_mm256_movemask_ps (_mm256_or_ps (_mm256_cmp_ps (gap, _mm256_set1_ps (1.0e-4f), _CMP_LT_OQ),
                                                                               _mm256_cmp_ps (size, _mm256_set1_ps (64.0f), _CMP_GE_OQ))));
        return _mm256_floor_ps (v);
    }

    __attribute__ ((target ("avx512f,avx512dq")))
    void scatterChunkWide (KwImageAlphaByte& mask, float distance, RenderRandom random, int y0, int y1) noexcept
    {
        const int width = mask.getWidth();
        const __m256 twiceDistance = _mm256_set1_ps (2.0f * distance);
        const __m256 distanceLanes = _mm256_set1_ps (distance);
        const __m512i lane = _mm512_set_epi64 (7, 6, 5, 4, 3, 2, 1, 0);
        const __m512i stepLanes = _mm512_set1_epi64 ((long long) step);

        const __m512d laneOffsets = _mm512_set_pd (7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0);
        const __m512d widthLanes = _mm512_set1_pd (static_cast<double> (width));
        const __m512d heightLanes = _mm512_set1_pd (static_cast<double> (mask.getHeight()));

        alignas (32) float a[8], b[8], c[8], dx[8], dy[8];
        alignas (32) int targetX[8], targetY[8];

        for (int y = y0; y < y1; ++y)
        {
            const std::uint8_t* row = mask.getRowPointer (y);
            const __m512d rowLanes = _mm512_set1_pd (static_cast<double> (y));
            int x = 0;

            for (; x + 8 <= width; x += 8)
            {
                // Pixel x + i draws with the states state + (3i + 1, 2, 3) steps.
                const __m512i first = _mm512_add_epi64 (_mm512_set1_epi64 ((long long) random.state),
                                                        _mm512_mullo_epi64 (_mm512_add_epi64 (_mm512_slli_epi64 (lane, 1), lane), stepLanes));
                const __m256 fa = unitFloats (_mm512_add_epi64 (first, stepLanes));
                const __m256 fb = unitFloats (_mm512_add_epi64 (first, _mm512_add_epi64 (stepLanes, stepLanes)));
                const __m256 fc = unitFloats (_mm512_add_epi64 (first, _mm512_mullo_epi64 (stepLanes, _mm512_set1_epi64 (3))));
                random.state += 24 * step;

                const __m512d angleWide = _mm512_sub_pd (_mm512_mul_pd (_mm512_mul_pd (_mm512_cvtps_pd (fa), _mm512_set1_pd (2.0)),
                                                                        _mm512_set1_pd (pi)),
                                                         _mm512_set1_pd (pi));
                const __m256 angle = _mm512_cvtpd_ps (angleWide);
                __m512d sine, cosine;
                sinCos (_mm512_cvtps_pd (angle), sine, cosine);

                const __m256 lengthX = _mm256_sub_ps (_mm256_mul_ps (twiceDistance, fb), distanceLanes);
                const __m256 lengthY = _mm256_sub_ps (_mm256_mul_ps (twiceDistance, fc), distanceLanes);
                __mmask8 doubtX, doubtY;
                _mm256_store_ps (dx, floorWithDoubt (_mm256_mul_ps (_mm512_cvtpd_ps (sine), lengthX), doubtX));
                _mm256_store_ps (dy, floorWithDoubt (_mm256_mul_ps (_mm512_cvtpd_ps (cosine), lengthY), doubtY));
                const unsigned doubtful = static_cast<unsigned> (doubtX | doubtY);

                if (doubtful != 0)
                {
                    _mm256_store_ps (a, fa);
                    _mm256_store_ps (b, fb);
                    _mm256_store_ps (c, fc);

                    for (int i = 0; i < 8; ++i)
                        if ((doubtful >> i) & 1u)
                            exactMove (a[i], b[i], c[i], distance, dx[i], dy[i]);
                }

                // The targets and place()'s test of each in double precision, eight at a time;
                // then the copies one after the other, each reading its value when it is placed.
                const __m512d tx = _mm512_add_pd (_mm512_add_pd (_mm512_set1_pd (static_cast<double> (x)), laneOffsets),
                                                  _mm512_cvtps_pd (_mm256_load_ps (dx)));
                const __m512d ty = _mm512_add_pd (rowLanes, _mm512_cvtps_pd (_mm256_load_ps (dy)));
                const unsigned inside = _mm512_cmp_pd_mask (tx, _mm512_setzero_pd(), _CMP_GE_OQ)
                                      & _mm512_cmp_pd_mask (tx, widthLanes, _CMP_LT_OQ)
                                      & _mm512_cmp_pd_mask (ty, _mm512_setzero_pd(), _CMP_GE_OQ)
                                      & _mm512_cmp_pd_mask (ty, heightLanes, _CMP_LT_OQ);
                _mm256_store_si256 (reinterpret_cast<__m256i*> (targetX), _mm512_cvttpd_epi32 (tx));
                _mm256_store_si256 (reinterpret_cast<__m256i*> (targetY), _mm512_cvttpd_epi32 (ty));

                for (int i = 0; i < 8; ++i)
                    if ((inside >> i) & 1u)
                        mask.getRowPointer (targetY[i])[targetX[i]] = row[x + i];
            }

            for (; x < width; ++x)
                scatterPixel (mask, row, x, y, distance, random);
        }
    }

    bool canRunWide() noexcept
    {
        static const bool supported = __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq");
        return supported && ! wideRefused.load (std::memory_order_relaxed);
    }
#else
    void scatterChunkWide (KwImageAlphaByte& mask, float distance, RenderRandom random, int y0, int y1) noexcept
    {
        scatterChunk (mask, distance, random, y0, y1);
    }

    bool canRunWide() noexcept { return false; }
#endif
}

void refuseWideScatterForTests (bool refuse) noexcept
{
    wideRefused.store (refuse);
}

void scatterRandomly (KwImageAlphaByte& mask, float distance, RenderRandom& random, int numBands)
{
    const RenderRandom streams (random.nextBits());

    if (! mask.isValid() || ! std::isfinite (distance))
        return;

    const int height = mask.getHeight();

    // A move reaches at most ceil(|D|) rows; chunks of more than twice that keep the writes of
    // two same-parity chunks apart, since an odd chunk always lies between them.
    const double reach = std::ceil (std::fabs (static_cast<double> (distance))) + 1.0;
    const int chunkRows = reach * 2.0 + 1.0 >= static_cast<double> (height)
                              ? height
                              : std::max (minimumChunkRows, static_cast<int> (reach) * 2 + 1);
    const int numChunks = (height + chunkRows - 1) / chunkRows;
    const auto chunkPass = canRunWide() ? scatterChunkWide : scatterChunk;

    for (int parity = 0; parity < 2; ++parity)
    {
        const int count = (numChunks - parity + 1) / 2;

        ParallelRows::run (count, [&] (int, int i0, int i1)
        {
            for (int i = i0; i < i1; ++i)
            {
                const int chunk = parity + 2 * i;
                const int y0 = chunk * chunkRows;
                chunkPass (mask, distance, streams.stream (static_cast<std::uint64_t> (chunk)), y0, std::min (height, y0 + chunkRows));
            }
        }, numBands);
    }
}
