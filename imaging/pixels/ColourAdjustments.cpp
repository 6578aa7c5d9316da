#include "imaging/pixels/ColourAdjustments.h"

#include "imaging/pixels/ColourConversions.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelColour.h"

#include <algorithm>

namespace
{
    constexpr int minRowsForBands = 64;

    int bandsFor (int rows) noexcept { return rows >= minRowsForBands ? 0 : 1; }

    bool sameSize (const KwImageRgbaBytes& a, const KwImageRgbaBytes& b) noexcept
    {
        return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight();
    }
}

bool desaturateFrom (KwImageRgbaBytes& self, const KwImageRgbaBytes& source,
                     float redWeight, float greenWeight, float blueWeight, float amount) noexcept
{
    if (! self.isValid() || ! source.isValid() || ! sameSize (self, source))
        return false;

    const int width = self.getWidth();

    ParallelRows::run (self.getHeight(), [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            // No __restrict: the source may be self.
            const std::uint8_t* src = source.getRowPointer (y);
            std::uint8_t* dst = self.getRowPointer (y);

            for (int x = 0; x < width; ++x)
            {
                const std::uint32_t s = PixelColour::load (src + x * 4);
                const int grey = PixelColour::clampByteFromFloat (static_cast<float> (PixelColour::red (s)) * redWeight
                                                                + static_cast<float> (PixelColour::green (s)) * greenWeight
                                                                + static_cast<float> (PixelColour::blue (s)) * blueWeight);
                const std::uint32_t greyPixel = PixelColour::pack (PixelColour::alpha (s), grey, grey, grey);

                PixelColour::store (dst + x * 4, PixelColour::blendPixelTowards (s, greyPixel, amount));
            }
        }
    }, bandsFor (self.getHeight()));

    return true;
}

bool shiftHueInto (KwImageRgbaBytes& self, KwImageRgbaBytes& destination, float amount) noexcept
{
    if (! self.isValid() || ! destination.isValid() || ! sameSize (self, destination))
        return false;

    // The hue step depends only on the hue byte. The shift is limited so that the int
    // conversion stays defined for wild stored values; real shifts are a few hundred at most.
    float shift = amount * 100.0f;

    if (! (shift == shift))
        shift = 0.0f;

    shift = std::min (1.0e6f, std::max (-1.0e6f, shift));

    std::uint8_t shifted[256];

    for (int h = 0; h < 256; ++h)
        shifted[h] = static_cast<std::uint8_t> (static_cast<int> (static_cast<float> (h) + shift) & 255);

    const int width = self.getWidth();

    ParallelRows::run (self.getHeight(), [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* src = self.getRowPointer (y);
            std::uint8_t* dst = destination.getRowPointer (y);

            for (int x = 0; x < width; ++x)
            {
                std::uint8_t* p = src + x * 4;
                pixelToHsl255 (p[1], p[2], p[3]);
                p[1] = shifted[p[1]];
                pixelFromHsl255 (p[1], p[2], p[3]);

                if (dst != src)
                    PixelColour::store (dst + x * 4, PixelColour::load (p));
            }
        }
    }, bandsFor (self.getHeight()));

    return true;
}
