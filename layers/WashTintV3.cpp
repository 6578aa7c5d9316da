// The wash tint's vector kernels: eight pixels at a time with AVX2, sixteen with AVX-512, each run
// only where the processor has it (WashTint::fastest). The functions carry their own target
// attribute rather than a file-wide pragma, so the file builds with either compiler and in a
// batched compile.
#include "layers/WashTint.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include "imaging/pixels/ColourConversions.h"
#include "imaging/pixels/HslLanes.h"
#include "imaging/pixels/PixelColour.h"

#include <immintrin.h>

// The hue and the blend towards white repeat the scalar single-precision steps lane for lane.
// The colour bytes, which the scalar code truncates from double precision, come from a table of
// each colour's flat p and q bytes, or on the ramps from the exact quotient in whole numbers:
// where that quotient is not whole it lies at least 1/21675 from the next whole number, far
// beyond the double rounding, so truncation agrees. Where it is whole the rounded result may fall
// just below it: those few pixels are flagged and tinted again by the scalar code.
namespace
{
    #define WASH_TINT_AVX2 __attribute__ ((target ("avx2")))

    /** (n x m) >> 32 in each unsigned lane. */
    WASH_TINT_AVX2 inline __m256i washMultiplyHigh (__m256i n, __m256i m) noexcept
    {
        const __m256i even = _mm256_srli_epi64 (_mm256_mul_epu32 (n, m), 32);
        const __m256i odd = _mm256_mul_epu32 (_mm256_srli_epi64 (n, 32), _mm256_srli_epi64 (m, 32));
        return _mm256_blend_epi32 (even, odd, 0xaa);
    }

    /** n / d truncated in each lane, for 0 <= n < 2^24 and d > 0: the single-precision quotient
        is within n / d x 2^-24 < 1 / d of the exact one, so it truncates to the same whole number.
    */
    WASH_TINT_AVX2 inline __m256i washDivide (__m256i n, __m256i d) noexcept
    {
        return _mm256_cvttps_epi32 (_mm256_div_ps (_mm256_cvtepi32_ps (n), _mm256_cvtepi32_ps (d)));
    }

    /** One colour byte of pixelFromHsl255 for hues x (-85..340), with a = 65025 q and
        b = 65025 p: 255 times the channel value is v / 21675 with v = 85 b + (a - b) x rise,
        where rise is the ramp's height in half hue units. On the flat parts (rise 0 or 85) the
        byte is the colour's p or q byte, from flat; on the ramps it is v / 21675, and lanes
        whose v is a multiple of 21675 are flagged in exact.
    */
    WASH_TINT_AVX2 inline __m256i washChannel (__m256i a, __m256i b, __m256i flat, __m256i x, __m256i& exact) noexcept
    {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i turn = _mm256_set1_epi32 (255);
        const __m256i top = _mm256_set1_epi32 (85);

        x = _mm256_sub_epi32 (x, _mm256_and_si256 (_mm256_cmpgt_epi32 (x, turn), turn));
        x = _mm256_add_epi32 (x, _mm256_and_si256 (_mm256_cmpgt_epi32 (zero, x), turn));

        // Up by 2x to x = 42, 85 to 127, down by 340 - 2x to 169, then 0.
        const __m256i up = _mm256_add_epi32 (x, x);
        const __m256i rise = _mm256_max_epi32 (zero, _mm256_min_epi32 (top, _mm256_min_epi32 (up, _mm256_sub_epi32 (_mm256_set1_epi32 (340), up))));
        const __m256i v = _mm256_add_epi32 (_mm256_mullo_epi32 (b, top), _mm256_mullo_epi32 (_mm256_sub_epi32 (a, b), rise));

        // v / 21675 as (v x ceil(2^42 / 21675)) >> 42: exact for v below 2^42 / 21675 (about
        // 2 x 10^8); v is at most 85 x 65025.
        const __m256i byte = _mm256_srli_epi32 (washMultiplyHigh (v, _mm256_set1_epi32 (202908721)), 10);

        const __m256i isQ = _mm256_cmpeq_epi32 (rise, top);
        const __m256i isP = _mm256_cmpeq_epi32 (rise, zero);
        const __m256i whole = _mm256_cmpeq_epi32 (_mm256_mullo_epi32 (byte, _mm256_set1_epi32 (21675)), v);
        exact = _mm256_or_si256 (exact, _mm256_andnot_si256 (_mm256_or_si256 (isQ, isP), whole));

        const __m256i flatByte = _mm256_and_si256 (_mm256_srlv_epi32 (flat, _mm256_and_si256 (isQ, _mm256_set1_epi32 (8))), turn);
        return _mm256_blendv_epi8 (byte, flatByte, _mm256_or_si256 (isQ, isP));
    }

    /** pixelFromHsl255 of eight colours: red, green and blue in the three byte positions of
        each lane (bits 8..31), with the colours whose bytes need the scalar code flagged in exact.
        flatTable is WashTint::flatBytes().
    */
    WASH_TINT_AVX2 inline __m256i washRgbFromHsl (__m256i h, __m256i s, __m256i l, const std::uint16_t* flatTable, __m256i& exact) noexcept
    {
        __m256i a, b;
        HslLanes::lightnessTerms (s, l, a, b);
        const __m256i flat = _mm256_i32gather_epi32 (reinterpret_cast<const int*> (flatTable),
                                                     _mm256_add_epi32 (_mm256_slli_epi32 (s, 8), l), 2);

        __m256i channelExact = _mm256_setzero_si256();
        const __m256i third = _mm256_set1_epi32 (85);
        const __m256i red = washChannel (a, b, flat, _mm256_add_epi32 (h, third), channelExact);
        const __m256i green = washChannel (a, b, flat, h, channelExact);
        const __m256i blue = washChannel (a, b, flat, _mm256_sub_epi32 (h, third), channelExact);

        // Saturation 0 is grey of the lightness, whatever the hue.
        const __m256i grey = _mm256_cmpeq_epi32 (s, _mm256_setzero_si256());
        exact = _mm256_or_si256 (exact, _mm256_andnot_si256 (grey, channelExact));

        const __m256i rgb = _mm256_or_si256 (_mm256_or_si256 (_mm256_slli_epi32 (red, 8), _mm256_slli_epi32 (green, 16)),
                                             _mm256_slli_epi32 (blue, 24));
        return _mm256_blendv_epi8 (rgb, _mm256_mullo_epi32 (l, _mm256_set1_epi32 (0x01010100)), grey);
    }

    /** PixelColour::blendPixelTowards to opaque white of one byte of eight pixels, lane for
        lane the same single-precision steps: int(255 x amount + byte x keep), 0 unless above 0,
        255 from 255 up.
    */
    WASH_TINT_AVX2 inline __m256i washTowardsWhite (__m256i byte, __m256 white, __m256 keep) noexcept
    {
        const __m256 v = _mm256_add_ps (white, _mm256_mul_ps (_mm256_cvtepi32_ps (byte), keep));
        const __m256i truncated = _mm256_cvttps_epi32 (v);
        const __m256i top = _mm256_castps_si256 (_mm256_cmp_ps (v, _mm256_set1_ps (255.0f), _CMP_GE_OQ));
        const __m256i above = _mm256_castps_si256 (_mm256_cmp_ps (v, _mm256_setzero_ps(), _CMP_GT_OQ));
        return _mm256_and_si256 (above, _mm256_blendv_epi8 (truncated, _mm256_set1_epi32 (255), top));
    }
}

WASH_TINT_AVX2
void WashTint::tintRowAvx2 (const std::uint8_t* wash, std::uint32_t* out, int width) const noexcept
{
    const __m256i byteMask = _mm256_set1_epi32 (255);
    const __m256i zero = _mm256_setzero_si256();
    // The same products the scalar blend makes: 255 x amount, and 1 - amount.
    const __m256 white = _mm256_set1_ps (255.0f * towardsWhite);
    const __m256 keep = _mm256_set1_ps (1.0f - towardsWhite);
    const std::uint16_t* flat = flatBytes();
    int i = 0;

    for (; i + 8 <= width; i += 8)
    {
        HslLanes::Terms t;
        HslLanes::load (wash + i * 4, t);
        const __m256i px = t.pixels, r = t.r, g = t.g, b = t.b, mx = t.mx, sum = t.sum, range = t.range, grey = t.grey;

        // pixelToHsl255: lightness (max + min) / 2; saturation 255 range / d, a whole-number
        // quotient. Grey has hue and saturation 0 (its quotients, 0 / 0 for black, are masked).
        const __m256i d = t.d;
        const __m256i s = _mm256_andnot_si256 (grey, washDivide (_mm256_mullo_epi32 (range, byteMask), d));
        const __m256i l = _mm256_srli_epi32 (sum, 1);

        // The hue in single precision, lane for lane as pixelToHsl255: the channel difference
        // over the range (plus 2 or 4 sixths), times 42.5, wrapped once, truncated.
        const __m256i redMax = _mm256_cmpeq_epi32 (r, mx);
        const __m256i greenMax = _mm256_cmpeq_epi32 (g, mx);
        const __m256i difference = _mm256_blendv_epi8 (_mm256_blendv_epi8 (_mm256_sub_epi32 (r, g), _mm256_sub_epi32 (b, r), greenMax),
                                                       _mm256_sub_epi32 (g, b), redMax);
        const __m256 quotient = _mm256_div_ps (_mm256_cvtepi32_ps (difference), _mm256_cvtepi32_ps (range));
        const __m256 sixths = _mm256_blendv_ps (_mm256_set1_ps (4.0f), _mm256_set1_ps (2.0f), _mm256_castsi256_ps (greenMax));
        __m256 h = _mm256_blendv_ps (_mm256_add_ps (quotient, sixths), quotient, _mm256_castsi256_ps (redMax));
        h = _mm256_mul_ps (h, _mm256_set1_ps (42.5f));
        const __m256 turn = _mm256_set1_ps (255.0f);
        h = _mm256_blendv_ps (_mm256_blendv_ps (h, _mm256_sub_ps (h, turn), _mm256_cmp_ps (h, turn, _CMP_GT_OQ)),
                              _mm256_add_ps (h, turn), _mm256_cmp_ps (h, _mm256_setzero_ps(), _CMP_LT_OQ));
        const __m256i hue = _mm256_andnot_si256 (grey, _mm256_cvttps_epi32 (h));
        __m256i exact = zero;

        const __m256i shifted = _mm256_i32gather_epi32 (shiftedHue, hue, 4);
        const __m256i rgb = washRgbFromHsl (shifted, s, l, flat, exact);

        const __m256i tinted = _mm256_or_si256 (
            _mm256_or_si256 (washTowardsWhite (_mm256_and_si256 (px, byteMask), white, keep),
                             _mm256_slli_epi32 (washTowardsWhite (_mm256_and_si256 (_mm256_srli_epi32 (rgb, 8), byteMask), white, keep), 8)),
            _mm256_or_si256 (_mm256_slli_epi32 (washTowardsWhite (_mm256_and_si256 (_mm256_srli_epi32 (rgb, 16), byteMask), white, keep), 16),
                             _mm256_slli_epi32 (washTowardsWhite (_mm256_srli_epi32 (rgb, 24), white, keep), 24)));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out + i), tinted);

        for (int lanes = _mm256_movemask_ps (_mm256_castsi256_ps (exact)); lanes != 0; lanes &= lanes - 1)
        {
            const int k = i + __builtin_ctz (static_cast<unsigned> (lanes));
            out[k] = tint (PixelColour::load (wash + k * 4));
        }
    }

    for (; i < width; ++i)
        out[i] = tint (PixelColour::load (wash + i * 4));
}

WASH_TINT_AVX2
void WashTint::hslToPixelsAvx2 (const std::int32_t* hue, const std::int32_t* saturation, const std::int32_t* lightness,
                                int count, std::uint8_t* pixels) noexcept
{
    const std::uint16_t* flat = flatBytes();
    int i = 0;

    for (; i + 8 <= count; i += 8)
    {
        __m256i exact = _mm256_setzero_si256();
        const __m256i rgb = washRgbFromHsl (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (hue + i)),
                                            _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (saturation + i)),
                                            _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (lightness + i)), flat, exact);

        auto* out = reinterpret_cast<__m256i*> (pixels + i * 4);
        const __m256i alpha = _mm256_and_si256 (_mm256_loadu_si256 (out), _mm256_set1_epi32 (255));
        _mm256_storeu_si256 (out, _mm256_or_si256 (alpha, rgb));

        for (int lanes = _mm256_movemask_ps (_mm256_castsi256_ps (exact)); lanes != 0; lanes &= lanes - 1)
        {
            const int k = i + __builtin_ctz (static_cast<unsigned> (lanes));
            hslToPixels (hue + k, saturation + k, lightness + k, 1, pixels + k * 4, Kernel::scalar);
        }
    }

    hslToPixels (hue + i, saturation + i, lightness + i, count - i, pixels + i * 4, Kernel::scalar);
}

#undef WASH_TINT_AVX2

// Sixteen pixels at a time with AVX-512: the same steps as the AVX2 kernel, with the blend towards
// white read from the byte table of every value (four bytes of sixteen pixels in one lookup).
namespace
{
    #define WASH_TINT_AVX512 __attribute__ ((target ("avx2,avx512f,avx512bw,avx512dq,avx512vbmi")))

    WASH_TINT_AVX512 inline __m512i washMultiplyHigh512 (__m512i n, __m512i m) noexcept
    {
        const __m512i even = _mm512_srli_epi64 (_mm512_mul_epu32 (n, m), 32);
        const __m512i odd = _mm512_mul_epu32 (_mm512_srli_epi64 (n, 32), _mm512_srli_epi64 (m, 32));
        return _mm512_mask_blend_epi32 (0xaaaa, even, odd);
    }

    /** A table of 256 bytes in four registers. */
    struct ByteTable512
    {
        __m512i quarter[4];

        WASH_TINT_AVX512 explicit ByteTable512 (const std::uint8_t* bytes) noexcept
        {
            for (int q = 0; q < 4; ++q)
                quarter[q] = _mm512_loadu_si512 (bytes + q * 64);
        }
    };

    /** Each of the 64 bytes of index looked up in the table (bit 7 picks the upper half). */
    WASH_TINT_AVX512 inline __m512i washLookUp512 (const ByteTable512& table, __m512i index) noexcept
    {
        const __m512i lower = _mm512_permutex2var_epi8 (table.quarter[0], index, table.quarter[1]);
        const __m512i upper = _mm512_permutex2var_epi8 (table.quarter[2], index, table.quarter[3]);
        return _mm512_mask_blend_epi8 (_mm512_movepi8_mask (index), lower, upper);
    }

    /** washChannel on sixteen lanes. */
    WASH_TINT_AVX512 inline __m512i washChannel512 (__m512i a, __m512i b, __m512i flat, __m512i x, __mmask16& exact) noexcept
    {
        const __m512i zero = _mm512_setzero_si512();
        const __m512i turn = _mm512_set1_epi32 (255);
        const __m512i top = _mm512_set1_epi32 (85);

        x = _mm512_mask_sub_epi32 (x, _mm512_cmpgt_epi32_mask (x, turn), x, turn);
        x = _mm512_mask_add_epi32 (x, _mm512_cmplt_epi32_mask (x, zero), x, turn);

        const __m512i up = _mm512_add_epi32 (x, x);
        const __m512i rise = _mm512_max_epi32 (zero, _mm512_min_epi32 (top, _mm512_min_epi32 (up, _mm512_sub_epi32 (_mm512_set1_epi32 (340), up))));
        const __m512i v = _mm512_add_epi32 (_mm512_mullo_epi32 (b, top), _mm512_mullo_epi32 (_mm512_sub_epi32 (a, b), rise));
        const __m512i byte = _mm512_srli_epi32 (washMultiplyHigh512 (v, _mm512_set1_epi32 (202908721)), 10);

        const __mmask16 isQ = _mm512_cmpeq_epi32_mask (rise, top);
        const __mmask16 isFlat = static_cast<__mmask16> (isQ | _mm512_cmpeq_epi32_mask (rise, zero));
        exact = static_cast<__mmask16> (exact | (_mm512_cmpeq_epi32_mask (_mm512_mullo_epi32 (byte, _mm512_set1_epi32 (21675)), v) & ~isFlat));

        const __m512i flatByte = _mm512_and_si512 (_mm512_mask_srli_epi32 (flat, isQ, flat, 8), turn);
        return _mm512_mask_blend_epi32 (isFlat, byte, flatByte);
    }
    /** washRgbFromHsl on sixteen lanes. */
    WASH_TINT_AVX512 inline __m512i washRgbFromHsl512 (__m512i h, __m512i s, __m512i l, const int* flatTable, __mmask16& exact) noexcept
    {
        const __m512i byteMask = _mm512_set1_epi32 (255);
        const __mmask16 darkL = _mm512_cmplt_epi32_mask (l, _mm512_set1_epi32 (128));
        const __m512i a = _mm512_mask_blend_epi32 (darkL, _mm512_sub_epi32 (_mm512_mullo_epi32 (_mm512_add_epi32 (l, s), byteMask),
                                                                            _mm512_mullo_epi32 (l, s)),
                                                   _mm512_mullo_epi32 (_mm512_add_epi32 (s, byteMask), l));
        const __m512i b = _mm512_sub_epi32 (_mm512_mullo_epi32 (l, _mm512_set1_epi32 (510)), a);
        const __m512i flat = _mm512_i32gather_epi32 (_mm512_add_epi32 (_mm512_slli_epi32 (s, 8), l), flatTable, 2);

        __mmask16 channelExact = 0;
        const __m512i third = _mm512_set1_epi32 (85);
        const __m512i red = washChannel512 (a, b, flat, _mm512_add_epi32 (h, third), channelExact);
        const __m512i green = washChannel512 (a, b, flat, h, channelExact);
        const __m512i blue = washChannel512 (a, b, flat, _mm512_sub_epi32 (h, third), channelExact);

        const __mmask16 saturated = _mm512_cmpneq_epi32_mask (s, _mm512_setzero_si512());
        exact = static_cast<__mmask16> (exact | (channelExact & saturated));
        const __m512i rgb = _mm512_or_si512 (_mm512_or_si512 (_mm512_slli_epi32 (red, 8), _mm512_slli_epi32 (green, 16)),
                                             _mm512_slli_epi32 (blue, 24));
        return _mm512_mask_blend_epi32 (saturated, _mm512_mullo_epi32 (l, _mm512_set1_epi32 (0x01010100)), rgb);
    }
}

WASH_TINT_AVX512
void WashTint::tintRowAvx512 (const std::uint8_t* wash, std::uint32_t* out, int width) const noexcept
{
    const __m512i byteMask = _mm512_set1_epi32 (255);
    const __m512i zero = _mm512_setzero_si512();
    const int* flat = reinterpret_cast<const int*> (flatBytes());
    const ByteTable512 whiteTable (whiteBytes), hueTable (shiftedHueBytes);
    int i = 0;

    for (; i + 16 <= width; i += 16)
    {
        const __m512i px = _mm512_loadu_si512 (wash + i * 4);
        const __m512i r = _mm512_and_si512 (_mm512_srli_epi32 (px, 8), byteMask);
        const __m512i g = _mm512_and_si512 (_mm512_srli_epi32 (px, 16), byteMask);
        const __m512i b = _mm512_srli_epi32 (px, 24);

        const __m512i mx = _mm512_max_epi32 (_mm512_max_epi32 (r, g), b);
        const __m512i mn = _mm512_min_epi32 (_mm512_min_epi32 (r, g), b);
        const __m512i sum = _mm512_add_epi32 (mx, mn);
        const __m512i range = _mm512_sub_epi32 (mx, mn);
        const __mmask16 colour = _mm512_cmpneq_epi32_mask (range, zero);

        const __mmask16 dark = _mm512_cmplt_epi32_mask (sum, _mm512_set1_epi32 (256));
        const __m512i d = _mm512_mask_blend_epi32 (dark, _mm512_sub_epi32 (_mm512_set1_epi32 (511), sum), sum);
        const __m512i s = _mm512_maskz_cvttps_epi32 (colour, _mm512_div_ps (_mm512_cvtepi32_ps (_mm512_mullo_epi32 (range, byteMask)),
                                                                            _mm512_cvtepi32_ps (d)));
        const __m512i l = _mm512_srli_epi32 (sum, 1);

        const __mmask16 redMax = _mm512_cmpeq_epi32_mask (r, mx);
        const __mmask16 greenMax = _mm512_cmpeq_epi32_mask (g, mx);
        const __m512i difference = _mm512_mask_blend_epi32 (redMax, _mm512_mask_blend_epi32 (greenMax, _mm512_sub_epi32 (r, g), _mm512_sub_epi32 (b, r)),
                                                            _mm512_sub_epi32 (g, b));
        const __m512 quotient = _mm512_div_ps (_mm512_cvtepi32_ps (difference), _mm512_cvtepi32_ps (range));
        const __m512 sixths = _mm512_mask_blend_ps (greenMax, _mm512_set1_ps (4.0f), _mm512_set1_ps (2.0f));
        __m512 h = _mm512_mask_blend_ps (redMax, _mm512_add_ps (quotient, sixths), quotient);
        h = _mm512_mul_ps (h, _mm512_set1_ps (42.5f));
        const __m512 turn = _mm512_set1_ps (255.0f);
        const __mmask16 below = _mm512_cmp_ps_mask (h, _mm512_setzero_ps(), _CMP_LT_OQ);
        const __mmask16 above = _mm512_cmp_ps_mask (h, turn, _CMP_GT_OQ);
        h = _mm512_mask_blend_ps (below, _mm512_mask_blend_ps (above, h, _mm512_sub_ps (h, turn)), _mm512_add_ps (h, turn));
        const __m512i hue = _mm512_maskz_cvttps_epi32 (colour, h);
        const __m512i shifted = _mm512_and_si512 (washLookUp512 (hueTable, hue), byteMask);

        __mmask16 exact = 0;
        const __m512i shiftedPixel = _mm512_or_si512 (_mm512_and_si512 (px, byteMask), washRgbFromHsl512 (shifted, s, l, flat, exact));

        _mm512_storeu_si512 (out + i, washLookUp512 (whiteTable, shiftedPixel));

        for (unsigned lanes = exact; lanes != 0; lanes &= lanes - 1)
        {
            const int k = i + __builtin_ctz (lanes);
            out[k] = tint (PixelColour::load (wash + k * 4));
        }
    }

    tintRowAvx2 (wash + i * 4, out + i, width - i);
}

WASH_TINT_AVX512
void WashTint::hslToPixelsAvx512 (const std::int32_t* hue, const std::int32_t* saturation, const std::int32_t* lightness,
                                  int count, std::uint8_t* pixels) noexcept
{
    const int* flat = reinterpret_cast<const int*> (flatBytes());
    int i = 0;

    for (; i + 16 <= count; i += 16)
    {
        __mmask16 exact = 0;
        const __m512i rgb = washRgbFromHsl512 (_mm512_loadu_si512 (hue + i), _mm512_loadu_si512 (saturation + i),
                                               _mm512_loadu_si512 (lightness + i), flat, exact);
        const __m512i alpha = _mm512_and_si512 (_mm512_loadu_si512 (pixels + i * 4), _mm512_set1_epi32 (255));
        _mm512_storeu_si512 (pixels + i * 4, _mm512_or_si512 (alpha, rgb));

        for (unsigned lanes = exact; lanes != 0; lanes &= lanes - 1)
        {
            const int k = i + __builtin_ctz (lanes);
            hslToPixels (hue + k, saturation + k, lightness + k, 1, pixels + k * 4, Kernel::scalar);
        }
    }

    hslToPixelsAvx2 (hue + i, saturation + i, lightness + i, count - i, pixels + i * 4);
}

#undef WASH_TINT_AVX512

#endif
