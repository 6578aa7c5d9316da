#include "dormant/tools/ColourDabs.h"

#include "dormant/tools/DabQuotients.h"
#include "imaging/pixels/PixelColour.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    /** The part of a w x h dab placed for point that lies inside a pw x ph picture. */
    struct DabClip
    {
        int left = 0, top = 0;          // the dab's top-left pixel in the picture
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // the visited dab pixels, end exclusive

        bool empty() const noexcept { return x0 >= x1 || y0 >= y1; }
    };

    DabClip clipDab (const KwStrokePoint& point, int w, int h, int pw, int ph) noexcept
    {
        DabClip clip;
        const float fx = point.x - (float) w * 0.5f;
        const float fy = point.y - (float) h * 0.5f;

        // Far beyond any picture (or not finite): nothing to visit.
        if (! (std::abs (fx) < 1.0e9f && std::abs (fy) < 1.0e9f))
            return clip;

        clip.left = (int) fx;
        clip.top = (int) fy;
        clip.x0 = std::max (0, -clip.left);
        clip.y0 = std::max (0, -clip.top);
        clip.x1 = std::min (w, pw - clip.left);
        clip.y1 = std::min (h, ph - clip.top);
        return clip;
    }

    /** What one dab blends with, in every lane. */
    struct DabBlend
    {
        __m128 pressure;
        __m128i colourAlpha;
        __m128i red, green, blue;   // each colour channel shifted to the upper half of its lane

        DabBlend (std::uint32_t colour, float pointPressure) noexcept
            : pressure (_mm_set1_ps (pointPressure)),
              colourAlpha (_mm_set1_epi32 (PixelColour::alpha (colour))),
              red (_mm_set1_epi32 (PixelColour::red (colour) << 16)),
              green (_mm_set1_epi32 (PixelColour::green (colour) << 16)),
              blue (_mm_set1_epi32 (PixelColour::blue (colour) << 16))
        {
        }
    };

    /** round(v / 255) in each lane, 0 <= v <= 65025. */
    inline __m128i div255 (__m128i v) noexcept
    {
        v = _mm_add_epi32 (v, _mm_set1_epi32 (128));
        return _mm_srli_epi32 (_mm_add_epi32 (v, _mm_srli_epi32 (v, 8)), 8);
    }

    /** a x b in each lane for lanes of 0 .. 255: the 16-bit multiply, as the upper halves are 0
        and the product fits the lower one.
    */
    inline __m128i multiplySmall (__m128i a, __m128i b) noexcept
    {
        return _mm_mullo_epi16 (a, b);
    }

    /** Blends four pixels (16 bytes) under four dab values.

        One formula covers every case of the blend: with c = round((255 - b) x alpha / 255), b = 255
        or alpha 0 give c = 0 and the colour itself, alpha 255 gives c = 255 - b and the total 255.
        Only b = 0 keeps the pixel as it was (its alpha may be 0, where the formula divides by 0).
    */
    inline void blendFour (std::uint8_t* pixelBytes, const std::uint8_t* dabValues, const DabBlend& k) noexcept
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i byteMask = _mm_set1_epi32 (0xff);

        std::uint32_t values;
        std::memcpy (&values, dabValues, 4);
        const __m128i v = _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) values), zero), zero);

        // Coverage int(v x pressure), limited to 0 .. 255 (max takes 0 for NaN), then the source alpha.
        const __m128 scaled = _mm_mul_ps (_mm_cvtepi32_ps (v), k.pressure);
        const __m128i coverage = _mm_cvttps_epi32 (_mm_min_ps (_mm_max_ps (scaled, _mm_setzero_ps()), _mm_set1_ps (255.0f)));
        const __m128i b = div255 (multiplySmall (k.colourAlpha, coverage));

        const __m128i pixels = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (pixelBytes));
        const __m128i c = div255 (multiplySmall (_mm_sub_epi32 (byteMask, b), _mm_and_si128 (pixels, byteMask)));
        const __m128i total = _mm_add_epi32 (b, c);
        const __m128 raised = DabQuotients::raisedReciprocals (total);

        // c x pixel channel + b x colour channel in one multiply-add of the pairs (c, b) and (p, q).
        const __m128i weights = _mm_or_si128 (c, _mm_slli_epi32 (b, 16));
        auto channel = [&weights, &raised] (__m128i p, __m128i colour)
        {
            return DabQuotients::quotients (_mm_madd_epi16 (weights, _mm_or_si128 (p, colour)), raised);
        };

        const __m128i red = channel (_mm_and_si128 (_mm_srli_epi32 (pixels, 8), byteMask), k.red);
        const __m128i green = channel (_mm_and_si128 (_mm_srli_epi32 (pixels, 16), byteMask), k.green);
        const __m128i blue = channel (_mm_srli_epi32 (pixels, 24), k.blue);
        const __m128i blended = _mm_or_si128 (_mm_or_si128 (total, _mm_slli_epi32 (red, 8)),
                                              _mm_or_si128 (_mm_slli_epi32 (green, 16), _mm_slli_epi32 (blue, 24)));

        const __m128i keep = _mm_cmpeq_epi32 (b, zero);
        const __m128i result = _mm_or_si128 (_mm_and_si128 (keep, pixels), _mm_andnot_si128 (keep, blended));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (pixelBytes), result);
    }
}

void paintColourDab (KwImageRgbaBytes& picture, const KwStrokePoint& point, std::uint32_t colour, KwBrush& brush, float scale)
{
    const auto* dab = brush.dabForScale (scale);

    if (dab == nullptr || ! picture.isValid())
        return;

    const float pressure = point.pressure();

    if (PixelColour::alpha (colour) == 0 || ! (pressure > 0.0f))
        return;

    const auto clip = clipDab (point, dab->getWidth(), dab->getHeight(), picture.getWidth(), picture.getHeight());

    if (clip.empty())
        return;

    const DabBlend blend (colour, pressure);
    const int count = clip.x1 - clip.x0;

    for (int y = clip.y0; y < clip.y1; ++y)
    {
        const std::uint8_t* __restrict values = dab->getRowPointer (y) + clip.x0;
        std::uint8_t* __restrict dst = picture.getRowPointer (clip.top + y) + (clip.left + clip.x0) * 4;
        int i = 0;

        for (; i + 4 <= count; i += 4)
        {
            std::uint32_t four;
            std::memcpy (&four, values + i, 4);

            if (four != 0)
                blendFour (dst + i * 4, values + i, blend);
        }

        if (i < count)
        {
            // The last one to three pixels go through the same blend in a padded copy of which only
            // they are copied back.
            const auto rest = (std::size_t) (count - i);
            std::uint8_t pixels[16] {}, padded[4] {};
            std::memcpy (pixels, dst + i * 4, rest * 4);
            std::memcpy (padded, values + i, rest);
            blendFour (pixels, padded, blend);
            std::memcpy (dst + i * 4, pixels, rest * 4);
        }
    }
}

void eraseColourDab (KwImageRgbaBytes& picture, const KwStrokePoint& point, KwBrush& brush)
{
    const auto* dab = brush.dabForScale (1.0f);

    if (dab == nullptr || ! picture.isValid())
        return;

    const auto clip = clipDab (point, dab->getWidth(), dab->getHeight(), picture.getWidth(), picture.getHeight());

    if (clip.empty())
        return;

    for (int y = clip.y0; y < clip.y1; ++y)
    {
        const std::uint8_t* __restrict src = dab->getRowPointer (y);
        std::uint8_t* __restrict dst = picture.getRowPointer (clip.top + y) + (clip.left + clip.x0) * 4;

        for (int x = clip.x0; x < clip.x1; ++x, dst += 4)
            dst[0] = (std::uint8_t) std::max (0, dst[0] - src[x]);
    }
}
