#pragma once

#include <cstdint>
#include <cstring>

/** Packed colours and the single-pixel arithmetic the picture operations share.

    A packed colour is the 32-bit value alpha | red << 8 | green << 16 | blue << 24; on the
    little-endian machines we run on, its bytes in memory are a pixel's bytes (A, R, G, B).
*/
namespace PixelColour
{
    inline std::uint32_t pack (int a, int r, int g, int b) noexcept
    {
        return static_cast<std::uint32_t> (a & 0xff) | (static_cast<std::uint32_t> (r & 0xff) << 8)
             | (static_cast<std::uint32_t> (g & 0xff) << 16) | (static_cast<std::uint32_t> (b & 0xff) << 24);
    }

    inline int alpha (std::uint32_t c) noexcept { return static_cast<int> (c & 0xff); }
    inline int red   (std::uint32_t c) noexcept { return static_cast<int> ((c >> 8) & 0xff); }
    inline int green (std::uint32_t c) noexcept { return static_cast<int> ((c >> 16) & 0xff); }
    inline int blue  (std::uint32_t c) noexcept { return static_cast<int> (c >> 24); }

    /** Reads the pixel at p (4 bytes A, R, G, B) as a packed colour. */
    inline std::uint32_t load (const std::uint8_t* p) noexcept { std::uint32_t c; std::memcpy (&c, p, 4); return c; }

    /** True when every one of the count pixels (alpha, red, green, blue bytes) at row has alpha
        255. The alphas are folded with AND, a loop the compiler vectorises.
    */
    inline bool isOpaqueRow (const std::uint8_t* __restrict row, int count) noexcept
    {
        std::uint8_t all = 255;

        for (int x = 0; x < count; ++x)
            all &= row[x * 4];

        return all == 255;
    }

    /** Writes a packed colour to the pixel at p. */
    inline void store (std::uint8_t* p, std::uint32_t c) noexcept { std::memcpy (p, &c, 4); }

    /** Rounded division by 255: round(v / 255) for 0 <= v <= 65025. */
    inline int div255 (int v) noexcept { return (v + 128 + ((v + 128) >> 8)) >> 8; }

    /** Clamps an int into 0..255. */
    inline int clampByte (int v) noexcept { return v < 0 ? 0 : (v > 255 ? 255 : v); }

    /** Truncates a float toward zero and clamps it into 0..255. */
    inline int clampByteFromFloat (float v) noexcept
    {
        if (! (v > 0.0f)) return 0;     // also catches NaN
        if (v >= 255.0f) return 255;
        return static_cast<int> (v);
    }

    /** Moves each of the four bytes of pixel towards colour by amount:
        new = int(colour x amount + old x (1 - amount)) in float, truncated and clamped.
    */
    inline std::uint32_t blendPixelTowards (std::uint32_t pixel, std::uint32_t colour, float amount) noexcept
    {
        const float keep = 1.0f - amount;
        std::uint32_t result = 0;

        for (int shift = 0; shift < 32; shift += 8)
        {
            const float c = static_cast<float> ((colour >> shift) & 0xff);
            const float o = static_cast<float> ((pixel >> shift) & 0xff);
            result |= static_cast<std::uint32_t> (clampByteFromFloat (c * amount + o * keep)) << shift;
        }

        return result;
    }

    /** Straight-alpha source-over of colour s onto pixel d.

        sa = 0 leaves d; sa = 255 gives s; otherwise c = div255((255 - sa) x da), the new alpha
        is sa + c and each colour channel (c x d + s x sa) / a in double precision, truncated.
    */
    inline std::uint32_t compositePixelOver (std::uint32_t d, std::uint32_t s) noexcept
    {
        const int sa = alpha (s);

        if (sa == 0)   return d;
        if (sa == 255) return s;

        const int c = div255 ((255 - sa) * alpha (d));
        const int a = sa + c;
        auto channel = [c, sa, a] (int dv, int sv)
        {
            return static_cast<int> (static_cast<double> (c * dv + sv * sa) / static_cast<double> (a));
        };

        return pack (a, channel (red (d), red (s)), channel (green (d), green (s)), channel (blue (d), blue (s)));
    }
}

/** Free-function form of PixelColour::blendPixelTowards, under the name the picture code uses. */
inline std::uint32_t blendPixelTowards (std::uint32_t pixel, std::uint32_t colour, float amount) noexcept
{
    return PixelColour::blendPixelTowards (pixel, colour, amount);
}

/** Free-function form of PixelColour::compositePixelOver: returns colour drawn over pixel. */
inline std::uint32_t compositePixelOver (std::uint32_t pixel, std::uint32_t colour) noexcept
{
    return PixelColour::compositePixelOver (pixel, colour);
}
