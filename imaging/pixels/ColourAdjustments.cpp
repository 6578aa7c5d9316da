/*
 * Runs a per-pixel colour step from BlendPixels over whole pictures, split into row bands by
 * ParallelRows. Each public function first checks that both pictures are valid and equal in size,
 * then sets up its weights or table once, which the bands share and only read.
 */
#include "imaging/pixels/ColourAdjustments.h"

#include "imaging/pixels/BlendPixels.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelColour.h"

#include <algorithm>

namespace
{
    constexpr int minRowsForBands = 64;

    // A picture of 63 rows asks for a single band; from 64 rows on the count passed is 0 instead.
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
    const BlendPixels::Desaturation desaturation { redWeight, greenWeight, blueWeight, amount };

    ParallelRows::run (self.getHeight(), [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            // No __restrict: the source may be self.
            const std::uint8_t* src = source.getRowPointer (y);
            std::uint8_t* dst = self.getRowPointer (y);

            // Pixel x is loaded whole before it is stored at the same place, which is what lets
            // source be self.
            for (int x = 0; x < width; ++x)
                PixelColour::store (dst + x * 4, desaturation.apply (PixelColour::load (src + x * 4)));
        }
    }, bandsFor (self.getHeight()));

    return true;
}

bool shiftHueInto (KwImageRgbaBytes& self, KwImageRgbaBytes& destination, float amount) noexcept
{
    if (! self.isValid() || ! destination.isValid() || ! sameSize (self, destination))
        return false;

    // The hue step depends only on the hue byte.
    const BlendPixels::HueShift hueShift (amount);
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
                // With amount 0.5 the shift is 50: hue 230 becomes 280, stored as 24.
                hueShift.apply (p);

                // Equal row pointers mean destination is self, whose pixel is already shifted.
                if (dst != src)
                    PixelColour::store (dst + x * 4, PixelColour::load (p));
            }
        }
    }, bandsFor (self.getHeight()));

    return true;
}
