#include "dormant/tools/ColourDabs.h"

#include "imaging/pixels/PixelColour.h"

#include <algorithm>
#include <cmath>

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

    /** Exact x / d for 0 <= x < 65536 and 1 <= d <= 255, by one multiply: with m = ceil(2^32 / d)
        the error of x x m / 2^32 stays below 1 / d, the least distance of a fraction x / d from
        the next whole number.
    */
    struct Reciprocals
    {
        std::uint64_t magic[256] {};

        Reciprocals() noexcept
        {
            for (std::uint64_t d = 1; d < 256; ++d)
                magic[d] = ((std::uint64_t { 1 } << 32) + d - 1) / d;
        }
    };

    const Reciprocals& reciprocals()
    {
        static const Reciprocals table;
        return table;
    }

    inline std::uint8_t quotient (int x, std::uint64_t magic) noexcept
    {
        return (std::uint8_t) (((std::uint64_t) x * magic) >> 32);
    }
}

void paintColourDab (KwImageRgbaBytes& picture, const KwStrokePoint& point, std::uint32_t colour, KwBrush& brush, float scale)
{
    const auto* dab = brush.dabForScale (scale);

    if (dab == nullptr || ! picture.isValid())
        return;

    const int colourAlpha = PixelColour::alpha (colour);
    const int cr = PixelColour::red (colour), cg = PixelColour::green (colour), cb = PixelColour::blue (colour);
    const float pressure = point.pressure();

    if (colourAlpha == 0 || ! (pressure > 0.0f))
        return;

    const auto clip = clipDab (point, dab->getWidth(), dab->getHeight(), picture.getWidth(), picture.getHeight());

    if (clip.empty())
        return;

    // Source alpha per dab value, made once per dab: b = round(colour alpha x int(v x pressure) / 255).
    std::uint8_t sourceAlpha[256];

    for (int v = 0; v < 256; ++v)
        sourceAlpha[v] = (std::uint8_t) PixelColour::div255 (colourAlpha * PixelColour::clampByteFromFloat ((float) v * pressure));

    const std::uint64_t* __restrict magic = reciprocals().magic;

    for (int y = clip.y0; y < clip.y1; ++y)
    {
        const std::uint8_t* __restrict src = dab->getRowPointer (y);
        std::uint8_t* __restrict dst = picture.getRowPointer (clip.top + y) + (clip.left + clip.x0) * 4;

        for (int x = clip.x0; x < clip.x1; ++x, dst += 4)
        {
            const int b = sourceAlpha[src[x]];

            if (b == 0)
                continue;

            const int d = dst[0];

            if (b == 255 || d == 0)
            {
                // The colour replaces the pixel, or lies over nothing: (b x q) / b is q.
                PixelColour::store (dst, (colour & 0xffffff00u) | (std::uint32_t) b);
                continue;
            }

            if (d == 255)
            {
                // Over an opaque pixel c = 255 - b and the total is 255: a constant divisor.
                const int c = 255 - b;
                dst[1] = (std::uint8_t) ((c * dst[1] + b * cr) / 255);
                dst[2] = (std::uint8_t) ((c * dst[2] + b * cg) / 255);
                dst[3] = (std::uint8_t) ((c * dst[3] + b * cb) / 255);
                continue;
            }

            const int c = PixelColour::div255 ((255 - b) * d);
            const int total = b + c;
            const std::uint64_t m = magic[total];
            dst[0] = (std::uint8_t) total;
            dst[1] = quotient (c * dst[1] + b * cr, m);
            dst[2] = quotient (c * dst[2] + b * cg, m);
            dst[3] = quotient (c * dst[3] + b * cb, m);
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
