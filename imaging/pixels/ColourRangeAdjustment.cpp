#include "imaging/pixels/ColourRangeAdjustment.h"

#include "imaging/pixels/ColourConversions.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelColour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
    constexpr int minRowsForBands = 64;

    /** A pixel's cost depends on its colour, so bands of equal height take unequal times: four
        bands a core, claimed as threads come free, keep every core busy to the end of the pass.
    */
    int bandsFor (int rows) noexcept
    {
        return rows >= minRowsForBands ? std::min (rows / (minRowsForBands / 4), 4 * ParallelRows::defaultBandCount()) : 1;
    }

    /** int(v), truncating, with NaN as 0 and the value limited to +-1e9 so the cast is defined. */
    int truncateLimited (double v) noexcept
    {
        if (! (v == v))
            return 0;

        return static_cast<int> (std::min (1.0e9, std::max (-1.0e9, v)));
    }

    /** The upper ends of the seven hue bands; band 6 (from 234 up) belongs to range 0. */
    constexpr int bandBounds[7] = { 21, 64, 106, 149, 192, 234, 255 };

    int rangeOfBand (int band) noexcept { return band >= 6 ? 0 : band; }

    /** True when every hue the maps give lies on 0..255, the hues the integer conversion back
        to red, green and blue takes (a hue shift of a turn or more leaves the circle).
    */
    bool hueMapStaysOnTheCircle (const ColourRangeAdjustment& adjustment) noexcept
    {
        for (const auto& map : adjustment.hueMap)
            for (const int h : map)
                if (h < 0 || h > 255)
                    return false;

        return true;
    }

    /** The adjustment without feather, in integers: the same bytes as the general loop of
        apply(), whose conversions the integer ones match on their whole domain. The range of
        each hue is looked up in a table made by the general loop's own band search (a feather
        up to 1 still moves a hue on a bound to the band below).
    */
    void applyUnfeathered (const ColourRangeAdjustment& adjustment, double g, const KwImageRgbaBytes& source,
                           KwImageRgbaBytes& destination) noexcept
    {
        std::uint8_t rangeOf[256];

        for (int hue = 0; hue < 256; ++hue)
        {
            int band = 0;

            while (band < 6 && ! (hue < bandBounds[band] + g))
                ++band;

            rangeOf[hue] = static_cast<std::uint8_t> (rangeOfBand (band));
        }

        const int width = source.getWidth();
        constexpr int run = 256;

        ParallelRows::run (source.getHeight(), [&] (int, int y0, int y1)
        {
            std::int32_t hue[run], sat[run], light[run];

            for (int y = y0; y < y1; ++y)
            {
                // No __restrict: source and destination may be one picture (each run of pixels
                // is read whole before any of it is written).
                const std::uint8_t* src = source.getRowPointer (y);
                std::uint8_t* dst = destination.getRowPointer (y);

                for (int x0 = 0; x0 < width; x0 += run)
                {
                    const int count = std::min (run, width - x0);
                    convertPixelsToHsl255 (src + x0 * 4, count, hue, sat, light);

                    for (int i = 0; i < count; ++i)
                    {
                        const int range = rangeOf[hue[i]];
                        hue[i] = adjustment.hueMap[range][hue[i]];
                        sat[i] = adjustment.saturationMap[range][sat[i]];
                        light[i] = adjustment.lightnessMap[range][light[i]];
                        dst[(x0 + i) * 4] = src[(x0 + i) * 4];
                    }

                    convertHsl255ToPixels (hue, sat, light, count, dst + x0 * 4);
                }
            }
        }, bandsFor (source.getHeight()));
    }
}

void ColourRangeAdjustment::reset() noexcept
{
    masterHue = masterLightness = masterSaturation = feather = 0;

    for (int r = 0; r < numRanges; ++r)
    {
        rangeHue[r] = rangeLightness[r] = rangeSaturation[r] = 0;

        for (int v = 0; v < 256; ++v)
            hueMap[r][v] = lightnessMap[r][v] = saturationMap[r][v] = 0;
    }
}

void ColourRangeAdjustment::buildTables() noexcept
{
    for (int r = 0; r < numRanges; ++r)
    {
        const int hueShift = truncateLimited ((masterHue + rangeHue[r]) * 255.0 / 360.0);
        const int c = truncateLimited ((masterLightness + rangeLightness[r]) * 127.0 / 100.0);
        const int a = truncateLimited ((rangeSaturation[r] + masterSaturation) * 255.0 / 100.0);
        const int m = a < -255 ? 0 : (a < 256 ? a + 255 : 510);
        const int cUp = std::min (c, 255);

        for (int v = 0; v < 256; ++v)
        {
            int h = v + hueShift;

            if (h < 0)        h += 255;
            else if (h > 255) h -= 255;

            hueMap[r][v] = h;
            lightnessMap[r][v] = c < -255 ? 0 : (c < 0 ? v * (c + 255) / 255 : (255 - v) * cUp / 255 + v);
            saturationMap[r][v] = std::min (255, v * m / 255);
        }
    }
}

int ColourRangeAdjustment::rangeOfHue (int hue) noexcept
{
    for (int band = 0; band < 7; ++band)
        if (hue < bandBounds[band])
            return rangeOfBand (band);

    return 0;   // 255 (and above) closes the circle: the reds again
}

bool ColourRangeAdjustment::apply (const KwImageRgbaBytes& source, KwImageRgbaBytes& destination) noexcept
{
    if (! source.isValid() || ! destination.isValid()
         || source.getWidth() != destination.getWidth() || source.getHeight() != destination.getHeight())
        return false;

    buildTables();

    const double g = feather / 100.0 * 21.0;
    const bool feathered = g > 1.0;
    const int width = source.getWidth();

    if (! feathered && hueMapStaysOnTheCircle (*this))
    {
        applyUnfeathered (*this, g, source, destination);
        return true;
    }

    ParallelRows::run (source.getHeight(), [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            // No __restrict: source and destination may be one picture.
            const std::uint8_t* src = source.getRowPointer (y);
            std::uint8_t* dst = destination.getRowPointer (y);

            for (int x = 0; x < width; ++x)
            {
                const std::uint8_t* s = src + x * 4;
                int hue, sat, light;
                convertRgbToHsl255 (s[1], s[2], s[3], hue, sat, light);

                // The first band whose bound (+ feather) lies above the hue. A rounded hue of
                // 255 with no feather passes every bound; it belongs to the last band.
                int band = 0;

                while (band < 6 && ! (hue < bandBounds[band] + g))
                    ++band;

                const int range = rangeOfBand (band);
                const double bound = bandBounds[band];
                int newHue, newLight, newSat;

                if (feathered && band < 6 && hue > bound - g)
                {
                    const double d = (hue - bound + g) / (2.0 * g);
                    const double keep = 1.0 - d;
                    const int next = rangeOfBand (band + 1);
                    const int t = hueMap[range][hue], u = hueMap[next][hue];

                    newLight = static_cast<int> (lightnessMap[next][light] * d + lightnessMap[range][light] * keep);
                    newSat = static_cast<int> (saturationMap[next][sat] * d + saturationMap[range][sat] * keep);
                    newHue = std::abs (t - u) > 127 ? static_cast<int> ((u + 255) * d + t * keep) % 255
                                                    : static_cast<int> (u * d + t * keep);
                }
                else
                {
                    newHue = hueMap[range][hue];
                    newLight = lightnessMap[range][light];
                    newSat = saturationMap[range][sat];
                }

                int r, gr, b;
                convertHslToRgb255 (newHue, newSat, newLight, r, gr, b);

                std::uint8_t* d = dst + x * 4;
                d[0] = s[0];
                d[1] = static_cast<std::uint8_t> (PixelColour::clampByte (r));
                d[2] = static_cast<std::uint8_t> (PixelColour::clampByte (gr));
                d[3] = static_cast<std::uint8_t> (PixelColour::clampByte (b));
            }
        }
    }, bandsFor (source.getHeight()));

    return true;
}

bool applySaturationAdjustment (const KwImageRgbaBytes& source, KwImageRgbaBytes& destination, double amount) noexcept
{
    ColourRangeAdjustment adjustment;
    adjustment.masterSaturation = amount * 100.0;
    return adjustment.apply (source, destination);
}
