#include "layers/WatercolorBloom.h"

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/ColourConversions.h"

BloomPixel::BloomPixel (float bloomStrength, bool inverse) noexcept
{
    // The lightness change depends only on the mask value, so it is tabulated once.
    const float k = bloomStrength * 0.35f;

    for (int m = 0; m < 256; ++m)
        change[m] = static_cast<float> (inverse ? m - 128 : 127 - m) * k;
}

void applyBloomPass (KwImageRgbaBytes& picture, const KwImageAlphaByte& mask, float bloomStrength,
                     bool inverse, int numBands) noexcept
{
    if (! picture.isValid() || ! mask.isValid()
         || mask.getWidth() != picture.getWidth() || mask.getHeight() != picture.getHeight())
        return;

    const BloomPixel bloom (bloomStrength, inverse);
    const int width = picture.getWidth();

    ParallelRows::run (picture.getHeight(), [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* __restrict p = picture.getRowPointer (y);
            const std::uint8_t* __restrict mrow = mask.getRowPointer (y);

            for (int x = 0; x < width; ++x, p += 4)
                bloom.apply (p, mrow[x]);
        }
    }, numBands);
}
