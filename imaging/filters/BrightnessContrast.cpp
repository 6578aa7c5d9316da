/*
 * Maps every byte of a mask through a table of 256 results. Each entry passes through brightness
 * first and the contrast curve second, so the costly pow calls run at most 256 times, whatever the
 * mask's size.
 */
#include "imaging/filters/BrightnessContrast.h"

#include "imaging/pixels/PixelColour.h"

#include <cmath>

namespace
{
    std::uint8_t curveByte (double t) noexcept
    {
        // Catches NaN as well as zero and negative values, which must not reach the cast.
        if (! (t > 0.0))
            return 0;

        const double v = 255.0 * t;
        return static_cast<std::uint8_t> (v >= 255.0 ? 255 : static_cast<int> (v));
    }
}

bool applyBrightnessContrast (KwImageAlphaByte& mask, const KwImageAlphaByte& source, float brightness, float contrast)
{
    if (! mask.isValid() || ! source.isValid() || mask.getWidth() != source.getWidth() || mask.getHeight() != source.getHeight())
        return false;

    float k = contrast;

    // Keeps 1 / (1 - k) finite: 0.99 gives the exponent 100, while 1 would divide by zero.
    if (k >= 1.0f)
        k = 0.99f;
    else if (k <= -1.0f)
        k = -0.99f;

    std::uint8_t table[256];

    for (int v = 0; v < 256; ++v)
    {
        int b = v;

        if (brightness != 0.0f)
        {
            const float fv = static_cast<float> (v);
            b = PixelColour::clampByteFromFloat (brightness < 0.0f ? (brightness + 1.0f) * fv
                                                                   : (1.0f - fv / 255.0f) * brightness * 255.0f + fv);
        }

        // k == k is false only for NaN, which therefore means no contrast.
        if (k != 0.0f && k == k)
        {
            const double u = 2.0 * (1.0 - b / 255.0);
            const double l = 2.0 * b / 255.0;
            const double e = k < 0.0f ? static_cast<double> (k) + 1.0 : 1.0 / (1.0 - static_cast<double> (k));
            // With k = 0.5 the exponent is 2: 64 falls to 32 and 192 rises to 223.
            b = b >= 128 ? curveByte (1.0 - 0.5 * std::pow (u, e)) : curveByte (0.5 * std::pow (l, e));
        }

        table[v] = static_cast<std::uint8_t> (b);
    }

    const std::size_t count = mask.getByteCount();
    const std::uint8_t* in = source.getData();
    std::uint8_t* out = mask.getData();

    if (in == out)
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = table[out[i]];
    }
    else
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = table[in[i]];
    }

    return true;
}
