// The composite kernel built for x86-64-v3 processors (AVX2, FMA, BMI2); run only where the
// processor has them (WatercolorComposite::fastest). Contraction stays off, as for every file,
// so the FMA units change no result.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
#pragma GCC target ("arch=x86-64-v3")

#include "layers/WatercolorCompositeSimd.h"

#include <immintrin.h>

namespace
{
    // The steps of compositeRowSimd on two pixels at once, one in each 128-bit half of a
    // 256-bit register: the same float operations lane for lane, with each pixel's own branch
    // taken by a select between results computed for both.

    /** Two packed pixels as eight float lanes (A, R, G, B of the first, then of the second). */
    inline __m256 lanesOfTwo (std::uint32_t first, std::uint32_t second) noexcept
    {
        const __m128i bytes = _mm_set_epi32 (0, 0, static_cast<int> (second), static_cast<int> (first));
        return _mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (bytes));
    }

    inline __m256 halves (float first, float second) noexcept
    {
        return _mm256_set_m128 (_mm_set1_ps (second), _mm_set1_ps (first));
    }

    inline __m256 halfMasks (bool first, bool second) noexcept
    {
        return _mm256_castsi256_ps (_mm256_set_m128i (_mm_set1_epi32 (second ? -1 : 0), _mm_set1_epi32 (first ? -1 : 0)));
    }

    inline __m256 truncatedTwo (__m256 v) noexcept
    {
        return _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (v));
    }

    inline __m256 clampedByteTwo (__m256 v) noexcept
    {
        v = _mm256_max_ps (v, _mm256_setzero_ps());  // the second operand when v is NaN
        return truncatedTwo (_mm256_min_ps (v, _mm256_set1_ps (255.0f)));
    }

    inline __m256 div255LanesTwo (__m256 x) noexcept
    {
        const __m256 step = _mm256_set1_ps (1.0f / 256.0f);
        const __m256 u = _mm256_add_ps (x, _mm256_set1_ps (128.0f));
        return truncatedTwo (_mm256_mul_ps (_mm256_add_ps (u, truncatedTwo (_mm256_mul_ps (u, step))), step));
    }

    /** The alpha lanes (0 and 4) of first, the colour lanes of second. */
    inline __m256 alphaFrom (__m256 first, __m256 second) noexcept
    {
        return _mm256_blend_ps (second, first, 0x11);
    }

    inline __m256 multipliedTwo (__m256 v, std::uint32_t top0, std::uint32_t top1, const BlendPixels::MultiplyWeights& weights) noexcept
    {
        const __m256 t = alphaFrom (_mm256_set1_ps (256.0f), lanesOfTwo (top0, top1));
        const __m256 m = truncatedTwo (_mm256_mul_ps (_mm256_mul_ps (v, t), _mm256_set1_ps (1.0f / 256.0f)));
        const auto a0 = top0 & 0xffu, a1 = top1 & 0xffu;
        return clampedByteTwo (_mm256_add_ps (_mm256_mul_ps (v, halves (weights.keep[a0], weights.keep[a1])),
                                              _mm256_mul_ps (m, halves (weights.on[a0], weights.on[a1]))));
    }

    /** Two pixels' lanes, truncated and saturated to bytes, as 8 bytes at out. */
    inline void storeTwo (__m256 v, void* out) noexcept
    {
        const __m256i ints = _mm256_cvttps_epi32 (v);
        const __m128i words = _mm_packs_epi32 (_mm256_castsi256_si128 (ints), _mm256_extracti128_si256 (ints, 1));
        _mm_storel_epi64 (static_cast<__m128i*> (out), _mm_packus_epi16 (words, words));
    }

    inline int firstAlpha (__m256 v) noexcept  { return static_cast<int> (_mm256_cvtss_f32 (v)); }
    inline int secondAlpha (__m256 v) noexcept { return static_cast<int> (_mm_cvtss_f32 (_mm256_extractf128_ps (v, 1))); }

    void compositeRowTwoAtATime (const WatercolorComposite::Params& p, const WatercolorComposite::Row& row) noexcept
    {
        const __m256 v255 = _mm256_set1_ps (255.0f);
        const __m256 towardsWhite = _mm256_set1_ps (255.0f * p.tintAmount);
        const __m256 tintKeep = _mm256_set1_ps (1.0f - p.tintAmount);
        const __m256 alphaLanes = _mm256_castsi256_ps (_mm256_set_epi32 (0, 0, 0, -1, 0, 0, 0, -1));
        const __m256 overlayFactor = _mm256_set_ps (2.0f, 2.0f, 2.0f, 1.0f, 2.0f, 2.0f, 2.0f, 1.0f);
        const __m256 half = _mm256_set1_ps (128.0f);
        const auto& wet = *p.wetEdges;
        int x = 0;

        for (; x + 2 <= row.width; x += 2)
        {
            std::uint8_t* d = row.out + x * 4;
            std::uint32_t pixel[2];
            std::memcpy (pixel, d, 8);

            // The input's alpha (read before d is written: the rows may be one).
            const int alpha0 = static_cast<int> (static_cast<float> (row.alphaSource[x * 4]) / 255.0f
                                                 * static_cast<float> (pixel[0] & 0xffu));
            const int alpha1 = static_cast<int> (static_cast<float> (row.alphaSource[x * 4 + 4]) / 255.0f
                                                 * static_cast<float> (pixel[1] & 0xffu));
            __m256 v = lanesOfTwo ((pixel[0] & ~0xffu) | static_cast<std::uint32_t> (alpha0),
                                   (pixel[1] & ~0xffu) | static_cast<std::uint32_t> (alpha1));

            if (p.tint)
                v = clampedByteTwo (_mm256_add_ps (towardsWhite, _mm256_mul_ps (v, tintKeep)));

            v = multipliedTwo (v, row.grey[x], row.grey[x + 1], *p.weights);

            // The overlay blend of the paper overlay t on d, drawn over d.
            {
                const __m256 t = lanesOfTwo (row.overlay[x], row.overlay[x + 1]);
                const __m256 low = _mm256_or_ps (_mm256_cmp_ps (v, half, _CMP_LT_OQ), alphaLanes);
                const __m256 darkened = _mm256_mul_ps (_mm256_mul_ps (t, v), overlayFactor);
                const __m256 screened = _mm256_mul_ps (_mm256_mul_ps (_mm256_sub_ps (v255, t), _mm256_sub_ps (v255, v)), _mm256_set1_ps (2.0f));
                const __m256 q = truncatedTwo (_mm256_div_ps (_mm256_blendv_ps (screened, darkened, low), v255));
                const __m256 over = _mm256_blendv_ps (_mm256_sub_ps (v255, q), q, low);
                const int sa0 = firstAlpha (over), sa1 = secondAlpha (over);

                if (sa0 != 0 || sa1 != 0)
                {
                    const int c0 = roundedDiv255 ((255 - sa0) * firstAlpha (v));
                    const int c1 = roundedDiv255 ((255 - sa1) * secondAlpha (v));
                    const __m256 total = halves (static_cast<float> (sa0 + c0), static_cast<float> (sa1 + c1));
                    const __m256 sum = _mm256_add_ps (_mm256_mul_ps (v, halves (static_cast<float> (c0), static_cast<float> (c1))),
                                                      _mm256_mul_ps (over, halves (static_cast<float> (sa0), static_cast<float> (sa1))));
                    const __m256 mixed = alphaFrom (total, truncatedTwo (_mm256_div_ps (sum, total)));

                    // Drawn fully (over), mixed, or not at all (v) per pixel.
                    v = _mm256_blendv_ps (v, _mm256_blendv_ps (mixed, over, halfMasks (sa0 == 255, sa1 == 255)),
                                          halfMasks (sa0 != 0, sa1 != 0));
                }
            }

            // The wet edges: d multiplied by itself through the mask value.
            const int mv0 = row.edges[x], mv1 = row.edges[x + 1];

            if (mv0 != 0 || mv1 != 0)
            {
                const __m256 mul = alphaFrom (v, div255LanesTwo (_mm256_mul_ps (v, v)));
                const int t0 = roundedDiv255 (mv0 * firstAlpha (v));
                const int t1 = roundedDiv255 (mv1 * secondAlpha (v));
                const __m256 mixed = clampedByteTwo (_mm256_add_ps (_mm256_mul_ps (mul, halves (wet.mixOn[t0], wet.mixOn[t1])),
                                                                    _mm256_mul_ps (v, halves (wet.mixBack[t0], wet.mixBack[t1]))));
                v = _mm256_blendv_ps (v, _mm256_blendv_ps (mul, mixed, halfMasks (wet.mixes[t0], wet.mixes[t1])),
                                      halfMasks (mv0 != 0, mv1 != 0));
            }

            storeTwo (v, d);
        }

        if (x < row.width)
        {
            WatercolorComposite::Row last = row;
            last.out += x * 4;
            last.alphaSource += x * 4;
            last.grey += x;
            last.overlay += x;
            last.edges += x;
            last.width = row.width - x;
            compositeRowSimd (p, last);
        }
    }
}

namespace
{
    /** makeOverlaySimd on two pixels at once. */
    void makeOverlayTwoAtATime (const WatercolorComposite::OverlayRow& row) noexcept
    {
        const BlendPixels::Desaturation& grey = *row.grey;
        const __m256 weights = _mm256_set_ps (grey.blueWeight, grey.greenWeight, grey.redWeight, 0.0f,
                                              grey.blueWeight, grey.greenWeight, grey.redWeight, 0.0f);
        const __m256 amount = _mm256_set1_ps (grey.amount);
        const __m256 keep = _mm256_set1_ps (1.0f - grey.amount);
        int x = 0;

        for (; x + 2 <= row.width; x += 2)
        {
            std::uint32_t paper[2];
            std::memcpy (paper, row.paper + x * 4, 8);
            __m256 v = lanesOfTwo (paper[0], paper[1]);

            if (row.tintedWash != nullptr)
                v = multipliedTwo (v, row.tintedWash[x], row.tintedWash[x + 1], *row.weights);

            // (red x red weight + green x green weight) + blue x blue weight, in every lane of each half.
            const __m256 products = _mm256_mul_ps (v, weights);
            const __m256 sum = _mm256_add_ps (_mm256_add_ps (_mm256_shuffle_ps (products, products, _MM_SHUFFLE (1, 1, 1, 1)),
                                                             _mm256_shuffle_ps (products, products, _MM_SHUFFLE (2, 2, 2, 2))),
                                              _mm256_shuffle_ps (products, products, _MM_SHUFFLE (3, 3, 3, 3)));
            const __m256 greyPixel = alphaFrom (v, clampedByteTwo (sum));
            const __m256 desaturated = clampedByteTwo (_mm256_add_ps (_mm256_mul_ps (greyPixel, amount), _mm256_mul_ps (v, keep)));

            storeTwo (v, row.overlay + x);
            storeTwo (desaturated, row.overlayGrey + x);
        }

        if (x < row.width)
        {
            WatercolorComposite::OverlayRow last = row;
            last.paper += x * 4;
            last.tintedWash = row.tintedWash != nullptr ? row.tintedWash + x : nullptr;
            last.overlay += x;
            last.overlayGrey += x;
            last.width = row.width - x;
            makeOverlaySimd (last);
        }
    }
}

void WatercolorComposite::runX86_64_v3 (const Params& params, const Row& row) noexcept
{
    compositeRowTwoAtATime (params, row);
}

void WatercolorComposite::makeOverlayX86_64_v3 (const OverlayRow& row) noexcept
{
    makeOverlayTwoAtATime (row);
}
#endif
