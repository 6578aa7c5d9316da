#pragma once

#include "imaging/pixels/ColourConversions.h"
#include "imaging/pixels/PixelColour.h"

#include <algorithm>
#include <cstdint>

/** The per-pixel steps of the blends in Compositing.h and ColourAdjustments.h, for passes that
    run several of them over one pixel at a time (the watercolour render's paper pass).

    Each step reads every byte it needs before it writes, so any of the pointers may be the
    same pixel. The whole-picture functions are built from these, so a fused pass gives the
    same bytes as the separate ones.
*/
namespace BlendPixels
{
    /** Puts pixel s over pixel d with opacity a (0 to 255; s's own alpha is not used).

        a = 255 copies s. Otherwise c = div255((255 - a) x d alpha); d's alpha becomes c + a and
        each colour channel (a x s + c x d) / (c + a), truncated (0 when c + a is 0).
    */
    inline void blendPixel (std::uint8_t* d, const std::uint8_t* s, int a) noexcept
    {
        a = PixelColour::clampByte (a);

        if (a == 255)
        {
            const std::uint8_t copy[4] = { s[0], s[1], s[2], s[3] };
            std::copy (copy, copy + 4, d);
            return;
        }

        const int c = PixelColour::div255 ((255 - a) * d[0]);
        const int total = c + a;
        d[0] = static_cast<std::uint8_t> (total);

        for (int i = 1; i < 4; ++i)
            d[i] = static_cast<std::uint8_t> (total == 0 ? 0 : (a * s[i] + c * d[i]) / total);
    }

    /** Puts the packed colour k over pixel d with k's alpha scaled by opacity o (0 to 255).

        b = k alpha x o + 128, then (b + b / 256) >> 8 (the rounded scaling). b = 0 leaves d;
        b = 255 makes d the colour. Otherwise c = div255((255 - b) x d alpha); d's alpha becomes
        b + c and each colour channel (c x d + b x k) / (b + c), truncated.
    */
    inline void blendColorWithOpacity (std::uint8_t* d, std::uint32_t k, int o) noexcept
    {
        int b = PixelColour::alpha (k) * PixelColour::clampByte (o) + 128;
        b = (b + b / 256) >> 8;

        if (b == 0)
            return;

        if (b == 255)
        {
            PixelColour::store (d, k);
            return;
        }

        const int c = PixelColour::div255 ((255 - b) * d[0]);
        const int total = b + c;
        const int colour[4] = { 0, PixelColour::red (k), PixelColour::green (k), PixelColour::blue (k) };
        d[0] = static_cast<std::uint8_t> (total);

        for (int i = 1; i < 4; ++i)
            d[i] = static_cast<std::uint8_t> ((c * d[i] + b * colour[i]) / total);
    }

    /** The weights of multiplyBlend: w = top alpha / 255 and 1 - w, per alpha value. */
    struct MultiplyWeights
    {
        float on[256], keep[256];

        MultiplyWeights() noexcept
        {
            for (int a = 0; a < 256; ++a)
            {
                on[a] = static_cast<float> (a) / 255.0f;
                keep[a] = 1.0f - on[a];
            }
        }
    };

    /** One pixel of multiplyBlend: d from its old value, the bottom b and the top t. */
    inline void multiply (std::uint8_t* d, const std::uint8_t* b, const std::uint8_t* t, const MultiplyWeights& weights) noexcept
    {
        const int ta = t[0];
        const int m[4] = { b[0], (t[1] * b[1]) >> 8, (t[2] * b[2]) >> 8, (t[3] * b[3]) >> 8 };
        const float w = weights.on[ta], keep = weights.keep[ta];
        const int old[4] = { d[0], d[1], d[2], d[3] };

        for (int i = 0; i < 4; ++i)
            d[i] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (static_cast<float> (old[i]) * keep + static_cast<float> (m[i]) * w));
    }

    inline int overlayChannel (int t, int b) noexcept
    {
        const int v = b < 128 ? (2 * t * b) / 255 : 255 - (2 * (255 - t) * (255 - b)) / 255;
        return PixelColour::clampByte (v);
    }

    /** One pixel of overlayBlend: the overlay of top t on bottom b, drawn over d. */
    inline void overlay (std::uint8_t* d, const std::uint8_t* b, const std::uint8_t* t) noexcept
    {
        // ta x ba / 255 in float truncates to the same value as this integer division.
        const int alpha = (t[0] * b[0]) / 255;
        const std::uint32_t over = PixelColour::pack (alpha, overlayChannel (t[1], b[1]),
                                                      overlayChannel (t[2], b[2]), overlayChannel (t[3], b[3]));
        PixelColour::store (d, PixelColour::compositePixelOver (PixelColour::load (d), over));
    }

    /** The mixing factors of multiplyThroughMask for one strength, per t = div255(mask x alpha). */
    struct MaskMultiplyTable
    {
        float mixBack[256], mixOn[256];
        bool mixes[256];

        explicit MaskMultiplyTable (float strength) noexcept
        {
            for (int t = 0; t < 256; ++t)
            {
                const float f = 1.0f - static_cast<float> (t) / 255.0f * strength;
                mixBack[t] = f;
                mixOn[t] = 1.0f - f;
                mixes[t] = strength != 1.0f || t < 255;
            }
        }
    };

    /** One pixel of multiplyThroughMask: d darkened by source s under mask value mv. */
    inline void multiplyThroughMask (std::uint8_t* d, const std::uint8_t* s, int mv, const MaskMultiplyTable& table) noexcept
    {
        if (mv == 0)
            return;

        const int sa = s[0];
        const int o[4] = { d[0], d[1], d[2], d[3] };
        const int mul[4] = { o[0], PixelColour::div255 (s[1] * o[1]), PixelColour::div255 (s[2] * o[2]), PixelColour::div255 (s[3] * o[3]) };
        const int t = PixelColour::div255 (mv * sa);

        if (table.mixes[t])
        {
            const float f = table.mixBack[t], g = table.mixOn[t];

            for (int i = 0; i < 4; ++i)
                d[i] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (static_cast<float> (mul[i]) * g + static_cast<float> (o[i]) * f));
        }
        else
        {
            d[1] = static_cast<std::uint8_t> (mul[1]);
            d[2] = static_cast<std::uint8_t> (mul[2]);
            d[3] = static_cast<std::uint8_t> (mul[3]);
        }
    }

    /** The weights of desaturateFrom. */
    struct Desaturation
    {
        float redWeight, greenWeight, blueWeight, amount;

        /** The desaturated form of packed pixel s. */
        std::uint32_t apply (std::uint32_t s) const noexcept
        {
            const int grey = PixelColour::clampByteFromFloat (static_cast<float> (PixelColour::red (s)) * redWeight
                                                            + static_cast<float> (PixelColour::green (s)) * greenWeight
                                                            + static_cast<float> (PixelColour::blue (s)) * blueWeight);
            const std::uint32_t greyPixel = PixelColour::pack (PixelColour::alpha (s), grey, grey, grey);
            return PixelColour::blendPixelTowards (s, greyPixel, amount);
        }
    };

    /** The hue rotation of shiftHueInto: int(hue + amount x 100) modulo 256 on the 0..255 scale. */
    struct HueShift
    {
        std::uint8_t shifted[256];

        explicit HueShift (float amount) noexcept
        {
            // The shift is limited so that the int conversion stays defined for wild stored
            // values; real shifts are a few hundred at most.
            float shift = amount * 100.0f;

            if (! (shift == shift))
                shift = 0.0f;

            shift = std::min (1.0e6f, std::max (-1.0e6f, shift));

            for (int h = 0; h < 256; ++h)
                shifted[h] = static_cast<std::uint8_t> (static_cast<int> (static_cast<float> (h) + shift) & 255);
        }

        /** Rotates the hue of the pixel at p in place (alpha kept). */
        void apply (std::uint8_t* p) const noexcept
        {
            pixelToHsl255 (p[1], p[2], p[3]);
            p[1] = shifted[p[1]];
            pixelFromHsl255 (p[1], p[2], p[3]);
        }
    };
}
