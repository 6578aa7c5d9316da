#include "layers/WatercolorBloom.h"

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/ColourConversions.h"

void applyBloomPass (KwImageRgbaBytes& picture, const KwImageAlphaByte& mask, float bloomStrength,
                     bool inverse, int numBands) noexcept
{
    if (! picture.isValid() || ! mask.isValid()
         || mask.getWidth() != picture.getWidth() || mask.getHeight() != picture.getHeight())
        return;

    const float k = bloomStrength * 0.35f;
    const int width = picture.getWidth();

    // The lightness change depends only on the mask value, so it is tabulated once.
    float change[256];
    for (int m = 0; m < 256; ++m)
        change[m] = static_cast<float> (inverse ? m - 128 : 127 - m) * k;

    ParallelRows::run (picture.getHeight(), [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* __restrict p = picture.getRowPointer (y);
            const std::uint8_t* __restrict mrow = mask.getRowPointer (y);

            for (int x = 0; x < width; ++x, p += 4)
            {
                int hue, saturation, lightness;
                convertRgbToHsl (p[1], p[2], p[3], hue, saturation, lightness);

                const float shifted = static_cast<float> (lightness) + change[mrow[x]];
                int r, g, b;
                convertHslToRgb (hue, saturation, PixelColour::clampByte (static_cast<int> (shifted)), r, g, b);
                p[1] = static_cast<std::uint8_t> (r);
                p[2] = static_cast<std::uint8_t> (g);
                p[3] = static_cast<std::uint8_t> (b);
            }
        }
    }, numBands);
}
