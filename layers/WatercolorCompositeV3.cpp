// The composite kernel built for x86-64-v3 processors (AVX2, FMA, BMI2); run only where the
// processor has them (WatercolorComposite::fastest). Contraction stays off, as for every file,
// so the FMA units change no result.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
#pragma GCC push_options
#pragma GCC target ("arch=x86-64-v3")

#include "layers/WatercolorCompositeSimd.h"

#include <immintrin.h>

namespace
{
    // The steps of the scalar row on eight pixels at once, channel by channel: each 32-bit lane
    // holds one pixel's A, R, G or B, one register per channel, and every branch of the scalar
    // code is a per-lane select between results computed for all eight. The integer steps are
    // done in integer lanes exactly as the scalar code does them; the float steps make the same
    // float operations in the same order, lane for lane.

    /** One register per channel of eight pixels, each lane 0..255. */
    struct Channels
    {
        __m256i a, r, g, b;
    };

    inline Channels unpacked (__m256i packed) noexcept
    {
        const __m256i byte = _mm256_set1_epi32 (0xff);
        return { _mm256_and_si256 (packed, byte),
                 _mm256_and_si256 (_mm256_srli_epi32 (packed, 8), byte),
                 _mm256_and_si256 (_mm256_srli_epi32 (packed, 16), byte),
                 _mm256_srli_epi32 (packed, 24) };
    }

    inline __m256i packed (const Channels& c) noexcept
    {
        return _mm256_or_si256 (_mm256_or_si256 (c.a, _mm256_slli_epi32 (c.r, 8)),
                                _mm256_or_si256 (_mm256_slli_epi32 (c.g, 16), _mm256_slli_epi32 (c.b, 24)));
    }

    inline __m256i loadEight (const void* p) noexcept   { return _mm256_loadu_si256 (static_cast<const __m256i*> (p)); }
    inline void storeEight (void* p, __m256i v) noexcept { _mm256_storeu_si256 (static_cast<__m256i*> (p), v); }

    inline __m256 floats (__m256i v) noexcept { return _mm256_cvtepi32_ps (v); }

    /** PixelColour::clampByteFromFloat per lane (NaN and below 0 give 0, 255 and above 255). */
    inline __m256i clampedByteEight (__m256 v) noexcept
    {
        v = _mm256_max_ps (v, _mm256_setzero_ps());  // the second operand when v is NaN
        return _mm256_cvttps_epi32 (_mm256_min_ps (v, _mm256_set1_ps (255.0f)));
    }

    /** x times y for lanes of 0..255 (the 16-bit product of each lane's low half is the whole
        product, and the high halves are 0).
    */
    inline __m256i byteProduct (__m256i x, __m256i y) noexcept { return _mm256_mullo_epi16 (x, y); }

    /** PixelColour::div255, (v + 128 + ((v + 128) >> 8)) >> 8, per lane. */
    inline __m256i roundedDiv255Eight (__m256i v) noexcept
    {
        const __m256i u = _mm256_add_epi32 (v, _mm256_set1_epi32 (128));
        return _mm256_srli_epi32 (_mm256_add_epi32 (u, _mm256_srli_epi32 (u, 8)), 8);
    }

    /** v / 255 truncated, for lanes of 0..65535: (v x 0x8081) >> 23, which equals it for every
        such v.
    */
    inline __m256i dividedBy255 (__m256i v) noexcept
    {
        return _mm256_srli_epi32 (_mm256_mulhi_epu16 (v, _mm256_set1_epi32 (0x8081)), 7);
    }

    inline __m256i selectInts (__m256i mask, __m256i whenSet, __m256i otherwise) noexcept
    {
        return _mm256_blendv_epi8 (otherwise, whenSet, mask);
    }

    inline Channels selectChannels (__m256i mask, const Channels& whenSet, const Channels& otherwise) noexcept
    {
        return { selectInts (mask, whenSet.a, otherwise.a), selectInts (mask, whenSet.r, otherwise.r),
                 selectInts (mask, whenSet.g, otherwise.g), selectInts (mask, whenSet.b, otherwise.b) };
    }

    inline __m256 gathered (const float* table, __m256i index) noexcept
    {
        return _mm256_i32gather_ps (table, index, 4);
    }

    /** BlendPixels::multiply of d by the top pixels t, with d as the bottom: d x keep + m x on,
        per channel, where m is d's alpha and (t x d) >> 8 for the colours. The weights are made
        as MultiplyWeights makes its table (t alpha / 255, and 1 minus that), which gives the
        table's values and is quicker here than two gathers from it.
    */
    inline Channels multipliedEight (const Channels& d, const Channels& t) noexcept
    {
        const __m256 on = _mm256_div_ps (floats (t.a), _mm256_set1_ps (255.0f));
        const __m256 keep = _mm256_sub_ps (_mm256_set1_ps (1.0f), on);
        auto channel = [&] (__m256i old, __m256i m)
        {
            return clampedByteEight (_mm256_add_ps (_mm256_mul_ps (floats (old), keep), _mm256_mul_ps (floats (m), on)));
        };

        return { channel (d.a, d.a),
                 channel (d.r, _mm256_srli_epi32 (byteProduct (t.r, d.r), 8)),
                 channel (d.g, _mm256_srli_epi32 (byteProduct (t.g, d.g), 8)),
                 channel (d.b, _mm256_srli_epi32 (byteProduct (t.b, d.b), 8)) };
    }

    /** BlendPixels::overlayChannel per lane: b < 128 gives 2tb / 255, else 255 - 2(255 - t)(255 - b) / 255. */
    inline __m256i overlayChannelEight (__m256i t, __m256i b) noexcept
    {
        const __m256i v255 = _mm256_set1_epi32 (255);
        const __m256i low = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (128), b);
        const __m256i product = selectInts (low, byteProduct (t, b),
                                            byteProduct (_mm256_sub_epi32 (v255, t), _mm256_sub_epi32 (v255, b)));
        const __m256i q = dividedBy255 (_mm256_add_epi32 (product, product));  // at most 2 x 255 x 127
        return selectInts (low, q, _mm256_sub_epi32 (v255, q));
    }

    /** PixelColour::compositePixelOver of s on d per lane, for s alphas other than 0 and 255:
        c = div255((255 - sa) x da), alpha sa + c, colours (c x d + s x sa) / (sa + c) truncated.
        The products and sums are whole numbers below 2^24, so the floats hold them exactly, and
        the truncated float quotient is the integer one (the numerator is at most 255 times the
        denominator).
    */
    inline Channels mixedOver (const Channels& d, const Channels& s) noexcept
    {
        const __m256i c = roundedDiv255Eight (byteProduct (_mm256_sub_epi32 (_mm256_set1_epi32 (255), s.a), d.a));
        const __m256i total = _mm256_add_epi32 (s.a, c);
        const __m256 cf = floats (c), saf = floats (s.a), totalf = floats (total);
        auto channel = [&] (__m256i dv, __m256i sv)
        {
            return _mm256_cvttps_epi32 (_mm256_div_ps (_mm256_add_ps (_mm256_mul_ps (cf, floats (dv)), _mm256_mul_ps (floats (sv), saf)), totalf));
        };

        return { total, channel (d.r, s.r), channel (d.g, s.g), channel (d.b, s.b) };
    }

    /** BlendPixels::overlay of the paper overlay t on d, drawn over d. */
    inline Channels overlaidEight (const Channels& d, const Channels& t) noexcept
    {
        const Channels over { dividedBy255 (byteProduct (t.a, d.a)), overlayChannelEight (t.r, d.r),
                              overlayChannelEight (t.g, d.g), overlayChannelEight (t.b, d.b) };
        const __m256i opaque = _mm256_cmpeq_epi32 (over.a, _mm256_set1_epi32 (255));

        if (_mm256_movemask_epi8 (opaque) == -1)
            return over;

        const __m256i clear = _mm256_cmpeq_epi32 (over.a, _mm256_setzero_si256());
        const Channels drawn = selectChannels (opaque, over, mixedOver (d, over));
        return selectChannels (clear, d, drawn);
    }

    /** BlendPixels::multiplyThroughMask of d by itself under the mask values mv (lanes with mv 0 kept).

        The mixing factors are read as MaskMultiplyTable makes them (mixOn is 1 - mixBack), and
        every lane is mixed: where the table says not to mix (strength 1, t 255), mixBack is 0
        and mixOn 1, so the mix gives exactly the colours of mul and the alpha kept.
    */
    inline Channels wetEdgesEight (const Channels& d, __m256i mv, const BlendPixels::MaskMultiplyTable& table) noexcept
    {
        const Channels mul { d.a, roundedDiv255Eight (byteProduct (d.r, d.r)), roundedDiv255Eight (byteProduct (d.g, d.g)),
                             roundedDiv255Eight (byteProduct (d.b, d.b)) };
        const __m256i t = roundedDiv255Eight (byteProduct (mv, d.a));
        const __m256 f = gathered (table.mixBack, t);
        const __m256 g = _mm256_sub_ps (_mm256_set1_ps (1.0f), f);  // mixOn, as the table makes it
        auto channel = [&] (__m256i m, __m256i o)
        {
            return clampedByteEight (_mm256_add_ps (_mm256_mul_ps (floats (m), g), _mm256_mul_ps (floats (o), f)));
        };

        const Channels mixed { channel (mul.a, d.a), channel (mul.r, d.r), channel (mul.g, d.g), channel (mul.b, d.b) };
        const __m256i masked = _mm256_cmpeq_epi32 (mv, _mm256_setzero_si256());
        return selectChannels (masked, d, mixed);
    }

    void compositeRowEightAtATime (const WatercolorComposite::Params& p, const WatercolorComposite::Row& row) noexcept
    {
        const __m256 towardsWhite = _mm256_set1_ps (255.0f * p.tintAmount);
        const __m256 tintKeep = _mm256_set1_ps (1.0f - p.tintAmount);
        int x = 0;

        for (; x + 8 <= row.width; x += 8)
        {
            std::uint8_t* out = row.out + x * 4;
            Channels d = unpacked (loadEight (out));

            // The input's alpha (read before out is written: the rows may be one).
            const __m256i sourceAlpha = _mm256_and_si256 (loadEight (row.alphaSource + x * 4), _mm256_set1_epi32 (0xff));
            d.a = _mm256_cvttps_epi32 (_mm256_mul_ps (_mm256_div_ps (floats (sourceAlpha), _mm256_set1_ps (255.0f)), floats (d.a)));

            if (p.tint)
            {
                auto tinted = [&] (__m256i v) { return clampedByteEight (_mm256_add_ps (towardsWhite, _mm256_mul_ps (floats (v), tintKeep))); };
                d = { tinted (d.a), tinted (d.r), tinted (d.g), tinted (d.b) };
            }

            d = multipliedEight (d, unpacked (loadEight (row.grey + x)));
            d = overlaidEight (d, unpacked (loadEight (row.overlay + x)));

            const __m256i mv = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (row.edges + x)));

            if (! _mm256_testz_si256 (mv, mv))
                d = wetEdgesEight (d, mv, *p.wetEdges);

            storeEight (out, packed (d));
        }

        if (x < row.width)
            compositeRowSimd (p, rowFrom (row, x));
    }

    /** makeOverlaySimd on eight pixels at once, channel by channel. */
    void makeOverlayEightAtATime (const WatercolorComposite::OverlayRow& row) noexcept
    {
        const BlendPixels::Desaturation& grey = *row.grey;
        const __m256 redWeight = _mm256_set1_ps (grey.redWeight), greenWeight = _mm256_set1_ps (grey.greenWeight),
                     blueWeight = _mm256_set1_ps (grey.blueWeight);
        const __m256 amount = _mm256_set1_ps (grey.amount);
        const __m256 keep = _mm256_set1_ps (1.0f - grey.amount);
        int x = 0;

        for (; x + 8 <= row.width; x += 8)
        {
            Channels v = unpacked (loadEight (row.paper + x * 4));

            if (row.tintedWash != nullptr)
                v = multipliedEight (v, unpacked (loadEight (row.tintedWash + x)));

            // (red x red weight + green x green weight) + blue x blue weight, then each channel
            // moved towards the grey (alpha towards itself) by the amount.
            const __m256 sum = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (floats (v.r), redWeight), _mm256_mul_ps (floats (v.g), greenWeight)),
                                              _mm256_mul_ps (floats (v.b), blueWeight));
            const __m256 greyAmount = _mm256_mul_ps (floats (clampedByteEight (sum)), amount);
            auto towardsGrey = [&] (__m256 towards, __m256i old) { return clampedByteEight (_mm256_add_ps (towards, _mm256_mul_ps (floats (old), keep))); };
            const Channels desaturated { towardsGrey (_mm256_mul_ps (floats (v.a), amount), v.a), towardsGrey (greyAmount, v.r),
                                         towardsGrey (greyAmount, v.g), towardsGrey (greyAmount, v.b) };

            storeEight (row.overlay + x, packed (v));
            storeEight (row.overlayGrey + x, packed (desaturated));
        }

        if (x < row.width)
            makeOverlaySimd (overlayRowFrom (row, x));
    }
}

void WatercolorComposite::runX86_64_v3 (const Params& params, const Row& row) noexcept
{
    compositeRowEightAtATime (params, row);
}

void WatercolorComposite::makeOverlayX86_64_v3 (const OverlayRow& row) noexcept
{
    makeOverlayEightAtATime (row);
}
#pragma GCC pop_options
#endif
