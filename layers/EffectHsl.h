#pragma once

#include <cstdint>

/** The degree-based HSL conversions of the effects' per-pixel passes (bloom, random colours).

    Hue is in degrees (0 to 360), saturation and lightness in 0 to 255. These are inline so the
    per-pixel loops that use them stay free of calls.
*/
namespace EffectHsl
{
    /** Hue (degrees), saturation and lightness of one colour, each rounded to an integer. */
    struct Hsl
    {
        int hue = 0;
        int saturation = 0;
        int lightness = 0;
    };

    /** Converts red, green and blue bytes to HSL with the hue in degrees.
        lightness = (max + min) / 2; saturation = (max - min) x 255 / (max + min) below a
        lightness of 128, else / (511 - max - min); hue from the dominant channel x 60, wrapped
        into 0 to 360. All three are rounded (+ 0.5, truncated). A grey gives hue and saturation 0.
    */
    inline Hsl rgbToHslDegrees (int red, int green, int blue) noexcept
    {
        const int mx = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
        const int mn = red < green ? (red < blue ? red : blue) : (green < blue ? green : blue);
        const double l = (mx + mn) * 0.5;

        Hsl result;
        result.lightness = static_cast<int> (l + 0.5);

        if (mx == mn)
            return result;

        const double range = static_cast<double> (mx - mn);
        const double s = range * 255.0 / (l < 128.0 ? static_cast<double> (mx + mn)
                                                    : static_cast<double> (511 - mx - mn));
        double h;

        if (red == mx)         h = (green - blue) / range;
        else if (green == mx)  h = (blue - red) / range + 2.0;
        else                   h = (red - green) / range + 4.0;

        h *= 60.0;

        if (h < 0.0)        h += 360.0;
        else if (h > 360.0) h -= 360.0;

        result.hue = static_cast<int> (h + 0.5);
        result.saturation = static_cast<int> (s + 0.5);
        return result;
    }

    /** One colour channel of an HSL colour from its two lightness terms t1 (low) and t2 (high)
        and a hue in degrees (wrapped once into 0 to 360), rounded to a byte.
    */
    inline int hueToChannelByte (double t1, double t2, double hue) noexcept
    {
        if (hue > 360.0)    hue -= 360.0;
        else if (hue < 0.0) hue += 360.0;

        double v;

        if (hue < 60.0)        v = t1 + (t2 - t1) * hue / 60.0;
        else if (hue < 180.0)  v = t2;
        else if (hue < 240.0)  v = t1 + (t2 - t1) * (240.0 - hue) / 60.0;
        else                   v = t1;

        const int byte = static_cast<int> (v * 255.0 + 0.5);
        return byte < 0 ? 0 : (byte > 255 ? 255 : byte);
    }

    /** The high lightness term of saturation s and lightness l (both 0 to 255). */
    inline double upperLightnessTerm (double s, double l) noexcept
    {
        return l < 128.0 ? (s + 255.0) * l / 65025.0
                         : (l + s - l * s / 255.0) / 255.0;
    }
}
