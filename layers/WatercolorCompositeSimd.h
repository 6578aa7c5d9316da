#pragma once

// The vector form of WatercolorComposite::run: one pixel's four channels in the four lanes of a
// float register. Every value held is a whole number small enough for a float to keep exactly,
// and each division is one whose truncated float quotient equals the integer quotient (the
// numerator is at most 255 times the denominator), so the bytes equal the scalar steps'.
//
// Included by the baseline file and by the x86-64-v3 file, each compiling its own copy; so it
// holds no function with external linkage (an inline one could be merged across the two) and
// calls none of the inline helpers of the headers it includes.

#include "layers/WatercolorComposite.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <cstring>

namespace WatercolorComposite
{
    /** The x86-64-v3 build of the vector kernel (in its own file). */
    void runX86_64_v3 (const Params& params, const Row& row) noexcept;

    /** The x86-64-v3 build of the overlay kernel. */
    void makeOverlayX86_64_v3 (const OverlayRow& row) noexcept;

    /** The x86-64-v4 (AVX-512) build of the vector kernel (in its own file). */
    void runX86_64_v4 (const Params& params, const Row& row) noexcept;

    /** The x86-64-v4 build of the overlay kernel. */
    void makeOverlayX86_64_v4 (const OverlayRow& row) noexcept;
}

namespace
{
    /** The four bytes of a packed pixel as four float lanes (A, R, G, B). */
    static inline __m128 lanesOf (std::uint32_t pixel) noexcept
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i bytes = _mm_cvtsi32_si128 (static_cast<int> (pixel));
        return _mm_cvtepi32_ps (_mm_unpacklo_epi16 (_mm_unpacklo_epi8 (bytes, zero), zero));
    }

    /** Truncation toward zero of lanes that are not negative. */
    static inline __m128 truncated (__m128 v) noexcept
    {
        return _mm_cvtepi32_ps (_mm_cvttps_epi32 (v));
    }

    /** PixelColour::clampByteFromFloat per lane (NaN and below 0 give 0, 255 and above 255). */
    static inline __m128 clampedByte (__m128 v) noexcept
    {
        v = _mm_max_ps (v, _mm_setzero_ps());  // the second operand when v is NaN
        return truncated (_mm_min_ps (v, _mm_set1_ps (255.0f)));
    }

    /** (x + 128 + ((x + 128) >> 8)) >> 8, PixelColour::div255, per lane. */
    static inline __m128 div255Lanes (__m128 x) noexcept
    {
        const __m128 step = _mm_set1_ps (1.0f / 256.0f);
        const __m128 u = _mm_add_ps (x, _mm_set1_ps (128.0f));
        return truncated (_mm_mul_ps (_mm_add_ps (u, truncated (_mm_mul_ps (u, step))), step));
    }

    static inline __m128 select (__m128 mask, __m128 whenSet, __m128 otherwise) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, whenSet), _mm_andnot_ps (mask, otherwise));
    }

    static inline __m128i packedBytes (__m128 v) noexcept
    {
        const __m128i ints = _mm_cvttps_epi32 (v);
        return _mm_packus_epi16 (_mm_packs_epi32 (ints, ints), ints);
    }

    /** BlendPixels::multiply of d by the packed pixel top: alpha kept, colours (top x d) >> 8,
        mixed by top's alpha.
    */
    static inline __m128 multiplied (__m128 v, std::uint32_t top, const BlendPixels::MultiplyWeights& weights) noexcept
    {
        const __m128 t = _mm_move_ss (lanesOf (top), _mm_set_ss (256.0f));
        const __m128 m = truncated (_mm_mul_ps (_mm_mul_ps (v, t), _mm_set1_ps (1.0f / 256.0f)));
        const int ta = static_cast<int> (top & 0xffu);
        return clampedByte (_mm_add_ps (_mm_mul_ps (v, _mm_set1_ps (weights.keep[ta])),
                                        _mm_mul_ps (m, _mm_set1_ps (weights.on[ta]))));
    }

    /** The pixels of row from x on (the tail that a wider kernel leaves to a narrower one). */
    static inline WatercolorComposite::Row rowFrom (const WatercolorComposite::Row& row, int x) noexcept
    {
        WatercolorComposite::Row rest = row;
        rest.out += x * 4;
        rest.alphaSource += x * 4;
        rest.grey += x;
        rest.overlay += x;
        rest.edges += x;
        rest.width = row.width - x;
        return rest;
    }

    /** The pixels of an overlay row from x on. */
    static inline WatercolorComposite::OverlayRow overlayRowFrom (const WatercolorComposite::OverlayRow& row, int x) noexcept
    {
        WatercolorComposite::OverlayRow rest = row;
        rest.paper += x * 4;
        rest.tintedWash = row.tintedWash != nullptr ? row.tintedWash + x : nullptr;
        rest.overlay += x;
        rest.overlayGrey += x;
        rest.width = row.width - x;
        return rest;
    }

    static inline int laneZero (__m128 v) noexcept { return static_cast<int> (_mm_cvtss_f32 (v)); }

    /** PixelColour::div255 (not called: this file's copy must not be merged with another). */
    static inline int roundedDiv255 (int v) noexcept { return (v + 128 + ((v + 128) >> 8)) >> 8; }

    static void compositeRowSimd (const WatercolorComposite::Params& p, const WatercolorComposite::Row& row) noexcept
    {
        const __m128 v255 = _mm_set1_ps (255.0f);
        const __m128 towardsWhite = _mm_set1_ps (255.0f * p.tintAmount);
        const __m128 tintKeep = _mm_set1_ps (1.0f - p.tintAmount);
        const __m128 alphaLane = _mm_castsi128_ps (_mm_set_epi32 (0, 0, 0, -1));
        const __m128 overlayFactor = _mm_set_ps (2.0f, 2.0f, 2.0f, 1.0f);  // alpha takes t x b, colours 2 x t x b
        const __m128 half = _mm_set1_ps (128.0f);

        for (int x = 0; x < row.width; ++x)
        {
            std::uint8_t* d = row.out + x * 4;
            std::uint32_t pixel;
            std::memcpy (&pixel, d, 4);

            // The input's alpha (read before d is written: the rows may be one).
            const int alpha = static_cast<int> (static_cast<float> (row.alphaSource[x * 4]) / 255.0f
                                                * static_cast<float> (pixel & 0xffu));
            __m128 v = lanesOf ((pixel & ~0xffu) | static_cast<std::uint32_t> (alpha));

            if (p.tint)
                v = clampedByte (_mm_add_ps (towardsWhite, _mm_mul_ps (v, tintKeep)));

            v = multiplied (v, row.grey[x], *p.weights);

            // The overlay blend of the paper overlay t on d, drawn over d.
            {
                const __m128 t = lanesOf (row.overlay[x]);
                const __m128 low = _mm_or_ps (_mm_cmplt_ps (v, half), alphaLane);
                const __m128 darkened = _mm_mul_ps (_mm_mul_ps (t, v), overlayFactor);
                const __m128 screened = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (v255, t), _mm_sub_ps (v255, v)), _mm_set1_ps (2.0f));
                const __m128 q = truncated (_mm_div_ps (select (low, darkened, screened), v255));
                const __m128 over = select (low, q, _mm_sub_ps (v255, q));
                const int sa = laneZero (over);

                if (sa == 255)
                {
                    v = over;
                }
                else if (sa != 0)
                {
                    const int c = roundedDiv255 ((255 - sa) * laneZero (v));
                    const float total = static_cast<float> (sa + c);
                    const __m128 sum = _mm_add_ps (_mm_mul_ps (v, _mm_set1_ps (static_cast<float> (c))),
                                                   _mm_mul_ps (over, _mm_set1_ps (static_cast<float> (sa))));
                    v = _mm_move_ss (truncated (_mm_div_ps (sum, _mm_set1_ps (total))), _mm_set_ss (total));
                }
            }

            // The wet edges: d multiplied by itself through the mask value.
            if (const int mv = row.edges[x]; mv != 0)
            {
                const __m128 mul = _mm_move_ss (div255Lanes (_mm_mul_ps (v, v)), v);
                const int t = roundedDiv255 (mv * laneZero (v));

                if (p.wetEdges->mixes[t])
                    v = clampedByte (_mm_add_ps (_mm_mul_ps (mul, _mm_set1_ps (p.wetEdges->mixOn[t])),
                                                 _mm_mul_ps (v, _mm_set1_ps (p.wetEdges->mixBack[t]))));
                else
                    v = mul;
            }

            const int packed = _mm_cvtsi128_si32 (packedBytes (v));
            std::memcpy (d, &packed, 4);
        }
    }

    static void makeOverlaySimd (const WatercolorComposite::OverlayRow& row) noexcept
    {
        const BlendPixels::Desaturation& grey = *row.grey;
        const __m128 weights = _mm_set_ps (grey.blueWeight, grey.greenWeight, grey.redWeight, 0.0f);
        const __m128 amount = _mm_set1_ps (grey.amount);
        const __m128 keep = _mm_set1_ps (1.0f - grey.amount);

        for (int x = 0; x < row.width; ++x)
        {
            std::uint32_t paper;
            std::memcpy (&paper, row.paper + x * 4, 4);
            __m128 v = lanesOf (paper);

            if (row.tintedWash != nullptr)
                v = multiplied (v, row.tintedWash[x], *row.weights);

            // (red x red weight + green x green weight) + blue x blue weight, in every lane.
            const __m128 products = _mm_mul_ps (v, weights);
            const __m128 sum = _mm_add_ps (_mm_add_ps (_mm_shuffle_ps (products, products, _MM_SHUFFLE (1, 1, 1, 1)),
                                                       _mm_shuffle_ps (products, products, _MM_SHUFFLE (2, 2, 2, 2))),
                                           _mm_shuffle_ps (products, products, _MM_SHUFFLE (3, 3, 3, 3)));
            const __m128 greyPixel = _mm_move_ss (clampedByte (sum), v);
            const __m128 desaturated = clampedByte (_mm_add_ps (_mm_mul_ps (greyPixel, amount), _mm_mul_ps (v, keep)));

            row.overlay[x] = static_cast<std::uint32_t> (_mm_cvtsi128_si32 (packedBytes (v)));
            row.overlayGrey[x] = static_cast<std::uint32_t> (_mm_cvtsi128_si32 (packedBytes (desaturated)));
        }
    }
}
#endif
