/*
 * Lightens or darkens a picture according to a mask of the same size. One table of lightness
 * changes is built per pass, then shared read-only by the bands, which convert their rows to HSL,
 * shift the lightness and convert back.
 */
#include "layers/WatercolorBloom.h"

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/ColourConversions.h"

#include <algorithm>

BloomPixel::BloomPixel (float bloomStrength, bool inverse) noexcept
{
    // The lightness change depends only on the mask value, so it is tabulated once.
    const float k = bloomStrength * 0.35f;

    // At strength 1 without inverse, mask 0 adds 44.45 and mask 255 takes away 44.8; with inverse,
    // mask 128 changes nothing.
    for (int m = 0; m < 256; ++m)
        change[m] = static_cast<float> (inverse ? m - 128 : 127 - m) * k;
}

void BloomPixel::applyToRow (std::uint8_t* pixels, const std::uint8_t* maskValues, int count) const noexcept
{
    // Fixed runs keep the buffers on the stack: 600 pixels go as 256, 256 and 88.
    constexpr int run = 256;
    std::int32_t hue[run], saturation[run], lightness[run];

    for (int x0 = 0; x0 < count; x0 += run)
    {
        const int n = std::min (run, count - x0);
        std::uint8_t* p = pixels + x0 * 4;
        convertPixelsToHsl (p, n, hue, saturation, lightness);

        for (int i = 0; i < n; ++i)
        {
            const float shifted = static_cast<float> (lightness[i]) + change[maskValues[x0 + i]];
            lightness[i] = PixelColour::clampByte (static_cast<int> (shifted));
        }

        convertHslToPixels (hue, saturation, lightness, n, p);
    }
}

void applyBloomPass (KwImageRgbaBytes& picture, const KwImageAlphaByte& mask, float bloomStrength,
                     bool inverse, int numBands) noexcept
{
    // A mismatch leaves the picture untouched, and the caller is not told.
    if (! picture.isValid() || ! mask.isValid()
         || mask.getWidth() != picture.getWidth() || mask.getHeight() != picture.getHeight())
        return;

    const BloomPixel bloom (bloomStrength, inverse);
    const int width = picture.getWidth();

    ParallelRows::run (picture.getHeight(), [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            bloom.applyToRow (picture.getRowPointer (y), mask.getRowPointer (y), width);
        }
    }, numBands);
}
