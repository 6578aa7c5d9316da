#include "imaging/pixels/ColourConversions.h"

void convertRgbToHsl (int red, int green, int blue, int& hue, int& saturation, int& lightness) noexcept
{
    convertRgbToHslOnCircle (red, green, blue, 60.0f, 360.0f, hue, saturation, lightness);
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

    red   = hueToChannelByte (p, q, x + 120.0);
    green = hueToChannelByte (p, q, x);
    blue  = hueToChannelByte (p, q, x - 120.0);
}
