/*
 * Converts 8-bit RGB to hue in degrees with saturation and lightness on a 0 to 255 scale, and
 * back, treating greys apart since they have no hue.
 */
#include "imaging/ColourConversions.h"

void convertRgbToHsl (int red, int green, int blue, int& hue, int& saturation, int& lightness) noexcept
{
    const int mx = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
    const int mn = red < green ? (red < blue ? red : blue) : (green < blue ? green : blue);
    const float l = static_cast<float> (mx + mn) * 0.5f;

    lightness = static_cast<int> (l + 0.5f);

    if (mx == mn)
    {
        hue = saturation = 0;
        return;
    }

    const float range = static_cast<float> (mx - mn);
    // The divisor is never 0: here mx and mn differ, so the bright branch gets at least 511 - 509
    // = 2. Red 200, green 100, blue 50 gives lightness 125, saturation 150 * 255 / 250 = 153 and
    // hue 20.
    const float s = range * 255.0f / static_cast<float> (l < 128.0f ? mx + mn : 511 - mx - mn);
    float h = red == mx   ? static_cast<float> (green - blue) / range
            : green == mx ? static_cast<float> (blue - red) / range + 2.0f
                          : static_cast<float> (red - green) / range + 4.0f;
    h *= 60.0f;

    if (h < 0.0f)        h += 360.0f;
    else if (h > 360.0f) h -= 360.0f;

    saturation = static_cast<int> (s + 0.5f);
    hue = static_cast<int> (h + 0.5f);
}

void convertHslToRgb (int hue, int saturation, int lightness, int& red, int& green, int& blue) noexcept
{
    if (saturation == 0)
    {
        red = green = blue = lightness;
        return;
    }

    double p, q;
    ColourConversionsDetail::lightnessTerms (saturation, lightness, p, q);
    const double x = static_cast<double> (hue);

    // For hues of 0 to 360 the angles passed here run from -120 to 480.
    red   = hueToChannelByte (p, q, x + 120.0);
    green = hueToChannelByte (p, q, x);
    blue  = hueToChannelByte (p, q, x - 120.0);
}
