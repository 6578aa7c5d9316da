// The composite kernel built for x86-64-v4 processors (AVX-512 F, BW, CD, DQ and VL); run only
// where the processor has them (WatercolorComposite::fastest). The steps of the x86-64-v3
// kernel on sixteen pixels at once, with mask registers for the per-lane selects. Contraction
// stays off, as for every file.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
#pragma GCC push_options
#pragma GCC target ("arch=x86-64-v4")

#include "layers/WatercolorCompositeSimd.h"

#include <immintrin.h>

namespace
{
// Named apart from the x86-64-v3 file's helpers, with which a batched compile may join these.
namespace sixteenLanes
{
    /** One register per channel of sixteen pixels, each lane 0..255. */
    struct Channels
    {
        __m512i a, r, g, b;
    };

    inline Channels unpacked (__m512i packed) noexcept
    {
        const __m512i byte = _mm512_set1_epi32 (0xff);
        return { _mm512_and_si512 (packed, byte),
                 _mm512_and_si512 (_mm512_srli_epi32 (packed, 8), byte),
                 _mm512_and_si512 (_mm512_srli_epi32 (packed, 16), byte),
                 _mm512_srli_epi32 (packed, 24) };
    }

    inline __m512i packed (const Channels& c) noexcept
    {
        return _mm512_or_si512 (_mm512_or_si512 (c.a, _mm512_slli_epi32 (c.r, 8)),
                                _mm512_or_si512 (_mm512_slli_epi32 (c.g, 16), _mm512_slli_epi32 (c.b, 24)));
    }

    inline __m512i loadSixteen (const void* p) noexcept   { return _mm512_loadu_si512 (p); }
    inline void storeSixteen (void* p, __m512i v) noexcept { _mm512_storeu_si512 (p, v); }

    inline __m512 floats (__m512i v) noexcept { return _mm512_cvtepi32_ps (v); }

    /** PixelColour::clampByteFromFloat per lane (NaN and below 0 give 0, 255 and above 255). */
    inline __m512i clampedByteSixteen (__m512 v) noexcept
    {
        v = _mm512_max_ps (v, _mm512_setzero_ps());  // the second operand when v is NaN
        return _mm512_cvttps_epi32 (_mm512_min_ps (v, _mm512_set1_ps (255.0f)));
    }

    /** x times y for lanes of 0..255 (see the x86-64-v3 kernel). */
    inline __m512i byteProduct (__m512i x, __m512i y) noexcept { return _mm512_mullo_epi16 (x, y); }

    /** PixelColour::div255 per lane. */
    inline __m512i roundedDiv255Sixteen (__m512i v) noexcept
    {
        const __m512i u = _mm512_add_epi32 (v, _mm512_set1_epi32 (128));
        return _mm512_srli_epi32 (_mm512_add_epi32 (u, _mm512_srli_epi32 (u, 8)), 8);
    }

    /** v / 255 truncated, for lanes of 0..65535: (v x 0x8081) >> 23. */
    inline __m512i dividedBy255 (__m512i v) noexcept
    {
        return _mm512_srli_epi32 (_mm512_mulhi_epu16 (v, _mm512_set1_epi32 (0x8081)), 7);
    }

    /** whenSet in the lanes of mask, otherwise elsewhere. */
    inline Channels selectChannels (__mmask16 mask, const Channels& whenSet, const Channels& otherwise) noexcept
    {
        return { _mm512_mask_blend_epi32 (mask, otherwise.a, whenSet.a), _mm512_mask_blend_epi32 (mask, otherwise.r, whenSet.r),
                 _mm512_mask_blend_epi32 (mask, otherwise.g, whenSet.g), _mm512_mask_blend_epi32 (mask, otherwise.b, whenSet.b) };
    }

    /** BlendPixels::multiply of d by the top pixels t, the weights made as MultiplyWeights makes them. */
    inline Channels multipliedSixteen (const Channels& d, const Channels& t) noexcept
    {
        const __m512 on = _mm512_div_ps (floats (t.a), _mm512_set1_ps (255.0f));
        const __m512 keep = _mm512_sub_ps (_mm512_set1_ps (1.0f), on);
        auto channel = [&] (__m512i old, __m512i m)
        {
            return clampedByteSixteen (_mm512_add_ps (_mm512_mul_ps (floats (old), keep), _mm512_mul_ps (floats (m), on)));
        };

        return { channel (d.a, d.a),
                 channel (d.r, _mm512_srli_epi32 (byteProduct (t.r, d.r), 8)),
                 channel (d.g, _mm512_srli_epi32 (byteProduct (t.g, d.g), 8)),
                 channel (d.b, _mm512_srli_epi32 (byteProduct (t.b, d.b), 8)) };
    }

    /** BlendPixels::overlayChannel per lane. */
    inline __m512i overlayChannelSixteen (__m512i t, __m512i b) noexcept
    {
        const __m512i v255 = _mm512_set1_epi32 (255);
        const __mmask16 low = _mm512_cmplt_epi32_mask (b, _mm512_set1_epi32 (128));
        const __m512i product = _mm512_mask_blend_epi32 (low, byteProduct (_mm512_sub_epi32 (v255, t), _mm512_sub_epi32 (v255, b)),
                                                         byteProduct (t, b));
        const __m512i q = dividedBy255 (_mm512_add_epi32 (product, product));
        return _mm512_mask_blend_epi32 (low, _mm512_sub_epi32 (v255, q), q);
    }

    /** PixelColour::compositePixelOver of s on d per lane, for s alphas other than 0 and 255
        (exact in floats, as in the x86-64-v3 kernel).
    */
    inline Channels mixedOver (const Channels& d, const Channels& s) noexcept
    {
        const __m512i c = roundedDiv255Sixteen (byteProduct (_mm512_sub_epi32 (_mm512_set1_epi32 (255), s.a), d.a));
        const __m512i total = _mm512_add_epi32 (s.a, c);
        const __m512 cf = floats (c), saf = floats (s.a), totalf = floats (total);
        auto channel = [&] (__m512i dv, __m512i sv)
        {
            return _mm512_cvttps_epi32 (_mm512_div_ps (_mm512_add_ps (_mm512_mul_ps (cf, floats (dv)), _mm512_mul_ps (floats (sv), saf)), totalf));
        };

        return { total, channel (d.r, s.r), channel (d.g, s.g), channel (d.b, s.b) };
    }

    /** BlendPixels::overlay of the paper overlay t on d, drawn over d. */
    inline Channels overlaidSixteen (const Channels& d, const Channels& t) noexcept
    {
        const Channels over { dividedBy255 (byteProduct (t.a, d.a)), overlayChannelSixteen (t.r, d.r),
                              overlayChannelSixteen (t.g, d.g), overlayChannelSixteen (t.b, d.b) };
        const __mmask16 opaque = _mm512_cmpeq_epi32_mask (over.a, _mm512_set1_epi32 (255));

        if (opaque == 0xffff)
            return over;

        const __mmask16 clear = _mm512_cmpeq_epi32_mask (over.a, _mm512_setzero_si512());
        const Channels drawn = selectChannels (opaque, over, mixedOver (d, over));
        return selectChannels (clear, d, drawn);
    }

    /** BlendPixels::multiplyThroughMask of d by itself in the lanes marked (mask value not 0),
        every lane mixed as in the x86-64-v3 kernel.
    */
    inline Channels wetEdgesSixteen (const Channels& d, __m512i mv, __mmask16 masked, const BlendPixels::MaskMultiplyTable& table) noexcept
    {
        const Channels mul { d.a, roundedDiv255Sixteen (byteProduct (d.r, d.r)), roundedDiv255Sixteen (byteProduct (d.g, d.g)),
                             roundedDiv255Sixteen (byteProduct (d.b, d.b)) };
        const __m512i t = roundedDiv255Sixteen (byteProduct (mv, d.a));
        const __m512 f = _mm512_i32gather_ps (t, table.mixBack, 4);
        const __m512 g = _mm512_sub_ps (_mm512_set1_ps (1.0f), f);
        auto channel = [&] (__m512i m, __m512i o)
        {
            return clampedByteSixteen (_mm512_add_ps (_mm512_mul_ps (floats (m), g), _mm512_mul_ps (floats (o), f)));
        };

        const Channels mixed { channel (mul.a, d.a), channel (mul.r, d.r), channel (mul.g, d.g), channel (mul.b, d.b) };
        return selectChannels (masked, mixed, d);
    }

    void compositeRowSixteenAtATime (const WatercolorComposite::Params& p, const WatercolorComposite::Row& row) noexcept
    {
        const __m512 towardsWhite = _mm512_set1_ps (255.0f * p.tintAmount);
        const __m512 tintKeep = _mm512_set1_ps (1.0f - p.tintAmount);
        int x = 0;

        for (; x + 16 <= row.width; x += 16)
        {
            std::uint8_t* out = row.out + x * 4;
            Channels d = unpacked (loadSixteen (out));

            // The input's alpha (read before out is written: the rows may be one).
            const __m512i sourceAlpha = _mm512_and_si512 (loadSixteen (row.alphaSource + x * 4), _mm512_set1_epi32 (0xff));
            d.a = _mm512_cvttps_epi32 (_mm512_mul_ps (_mm512_div_ps (floats (sourceAlpha), _mm512_set1_ps (255.0f)), floats (d.a)));

            if (p.tint)
            {
                auto tinted = [&] (__m512i v) { return clampedByteSixteen (_mm512_add_ps (towardsWhite, _mm512_mul_ps (floats (v), tintKeep))); };
                d = { tinted (d.a), tinted (d.r), tinted (d.g), tinted (d.b) };
            }

            d = multipliedSixteen (d, unpacked (loadSixteen (row.grey + x)));
            d = overlaidSixteen (d, unpacked (loadSixteen (row.overlay + x)));

            const __m512i mv = _mm512_cvtepu8_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (row.edges + x)));
            const __mmask16 marked = _mm512_test_epi32_mask (mv, mv);

            if (marked != 0)
                d = wetEdgesSixteen (d, mv, marked, *p.wetEdges);

            storeSixteen (out, packed (d));
        }

        if (x < row.width)
            WatercolorComposite::runX86_64_v3 (p, rowFrom (row, x));
    }

    /** makeOverlaySimd on sixteen pixels at once, channel by channel. */
    void makeOverlaySixteenAtATime (const WatercolorComposite::OverlayRow& row) noexcept
    {
        const BlendPixels::Desaturation& grey = *row.grey;
        const __m512 redWeight = _mm512_set1_ps (grey.redWeight), greenWeight = _mm512_set1_ps (grey.greenWeight),
                     blueWeight = _mm512_set1_ps (grey.blueWeight);
        const __m512 amount = _mm512_set1_ps (grey.amount);
        const __m512 keep = _mm512_set1_ps (1.0f - grey.amount);
        int x = 0;

        for (; x + 16 <= row.width; x += 16)
        {
            Channels v = unpacked (loadSixteen (row.paper + x * 4));

            if (row.tintedWash != nullptr)
                v = multipliedSixteen (v, unpacked (loadSixteen (row.tintedWash + x)));

            const __m512 sum = _mm512_add_ps (_mm512_add_ps (_mm512_mul_ps (floats (v.r), redWeight), _mm512_mul_ps (floats (v.g), greenWeight)),
                                              _mm512_mul_ps (floats (v.b), blueWeight));
            const __m512 greyAmount = _mm512_mul_ps (floats (clampedByteSixteen (sum)), amount);
            auto towardsGrey = [&] (__m512 towards, __m512i old) { return clampedByteSixteen (_mm512_add_ps (towards, _mm512_mul_ps (floats (old), keep))); };
            const Channels desaturated { towardsGrey (_mm512_mul_ps (floats (v.a), amount), v.a), towardsGrey (greyAmount, v.r),
                                         towardsGrey (greyAmount, v.g), towardsGrey (greyAmount, v.b) };

            storeSixteen (row.overlay + x, packed (v));
            storeSixteen (row.overlayGrey + x, packed (desaturated));
        }

        if (x < row.width)
            WatercolorComposite::makeOverlayX86_64_v3 (overlayRowFrom (row, x));
    }
}
}

void WatercolorComposite::runX86_64_v4 (const Params& params, const Row& row) noexcept
{
    sixteenLanes::compositeRowSixteenAtATime (params, row);
}

void WatercolorComposite::makeOverlayX86_64_v4 (const OverlayRow& row) noexcept
{
    sixteenLanes::makeOverlaySixteenAtATime (row);
}
#pragma GCC pop_options
#endif
