#pragma once

#include <cstdint>

/** Hue / saturation / lightness conversions of 8-bit colours.

    Two hue scales are in use. The "degree" functions (convertRgbToHsl, convertHslToRgb,
    hueToChannelByte) put the hue on 0..360 with 60 per sixth of the circle; the "255"
    functions put it on a 0..255 circle with 42.5 per sixth. Saturation and lightness are
    0..255 in both.

    RGB to HSL runs in single precision; HSL to RGB runs in double precision (p and q, the two
    lightness terms, and the channel ramp). The per-pixel ones are inline so that the picture
    passes can use them in their inner loops. All functions are pure and thread-safe.
*/

//==============================================================================
/** The ramp value of one channel on the 0..255 hue circle, before scaling to a byte.

    x is wrapped once (x > 255 gives x - 255, x < 0 gives x + 255); then the value rises from
    p to q over the first sixth (42.5), stays at q up to 127.5, falls back to p by 170 and
    stays at p above.
*/
inline double hslChannelValue255 (double p, double q, double x) noexcept
{
    if (x > 255.0)    x -= 255.0;
    else if (x < 0.0) x += 255.0;

    if (x < 42.5)  return p + (q - p) * x / 42.5;
    if (x < 127.5) return q;
    if (x < 170.0) return p + (q - p) * (170.0 - x) / 42.5;
    return p;
}

/** The same ramp as hslChannelValue255 on the 0..360 degree circle (sixth 60, half 180,
    two thirds 240; x wrapped once at 360).
*/
inline double hslChannelValueDegrees (double p, double q, double x) noexcept
{
    if (x > 360.0)    x -= 360.0;
    else if (x < 0.0) x += 360.0;

    if (x < 60.0)  return p + (q - p) * x / 60.0;
    if (x < 180.0) return q;
    if (x < 240.0) return p + (q - p) * (240.0 - x) / 60.0;
    return p;
}

namespace ColourConversionsDetail
{
    inline int byteFrom (double v) noexcept
    {
        const int i = static_cast<int> (v);
        return i < 0 ? 0 : (i > 255 ? 255 : i);
    }

    /** The HSL lightness terms for saturation s and lightness l (both 0..255):
        q = (s + 255) x l / 65025 below l = 128, else (l + s - l x s / 255) / 255; p = l / 127.5 - q.
    */
    inline void lightnessTerms (int s, int l, double& p, double& q) noexcept
    {
        q = l < 128 ? static_cast<double> ((s + 255) * l) / 65025.0
                    : (static_cast<double> (l + s) - static_cast<double> (l * s) / 255.0) / 255.0;
        p = static_cast<double> (l) / 127.5 - q;
    }
}

/** A channel byte on the 0..255 hue circle, rounded: int(value x 255 + 0.5), clamped. */
inline int hslChannel255 (double p, double q, double x) noexcept
{
    return ColourConversionsDetail::byteFrom (hslChannelValue255 (p, q, x) * 255.0 + 0.5);
}

/** A channel byte on the 0..255 hue circle, truncated: int(value x 255), clamped. */
inline int hslChannel255Truncated (double p, double q, double x) noexcept
{
    return ColourConversionsDetail::byteFrom (hslChannelValue255 (p, q, x) * 255.0);
}

/** A channel byte for a hue in degrees, rounded: int(value x 255 + 0.5), clamped.

    @param p    the low lightness term (see convertHslToRgb)
    @param q    the high lightness term
    @param hue  the channel's hue in degrees: hue + 120 for red, hue for green, hue - 120 for blue
*/
inline int hueToChannelByte (double p, double q, double hue) noexcept
{
    return ColourConversionsDetail::byteFrom (hslChannelValueDegrees (p, q, hue) * 255.0 + 0.5);
}

//==============================================================================
/** Converts one pixel's colour bytes in place to the 0..255 HSL scale, truncating.

    On entry the three bytes are red, green, blue; on return they are hue (0..255 circle),
    lightness and saturation, in that order. lightness = (max + min) x 0.5; saturation =
    (max - min) x 255 / (lightness < 128 ? max + min : 511 - max - min); grey has hue and
    saturation 0.
*/
inline void pixelToHsl255 (std::uint8_t& redToHue, std::uint8_t& greenToLightness, std::uint8_t& blueToSaturation) noexcept
{
    const int r = redToHue, g = greenToLightness, b = blueToSaturation;
    const int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const float l = static_cast<float> (mx + mn) * 0.5f;
    int hue = 0, saturation = 0;

    if (mx != mn)
    {
        const int range = mx - mn;
        // Both operands are whole and positive: the integer quotient equals the truncated float one.
        saturation = range * 255 / (l < 128.0f ? mx + mn : 511 - mx - mn);

        const float fr = static_cast<float> (range);
        float h = r == mx ? static_cast<float> (g - b) / fr
                : g == mx ? static_cast<float> (b - r) / fr + 2.0f
                          : static_cast<float> (r - g) / fr + 4.0f;
        h *= 42.5f;

        if (h < 0.0f)        h += 255.0f;
        else if (h > 255.0f) h -= 255.0f;

        hue = static_cast<int> (h);
    }

    redToHue = static_cast<std::uint8_t> (hue);
    greenToLightness = static_cast<std::uint8_t> (static_cast<int> (l));
    blueToSaturation = static_cast<std::uint8_t> (saturation);
}

/** Converts one pixel's bytes in place from the 0..255 HSL scale back to red, green, blue,
    truncating (hslChannel255Truncated).

    On entry the bytes are hue, lightness, saturation (the order pixelToHsl255 leaves); on
    return they are red, green, blue. Saturation 0 gives grey of the lightness.
*/
inline void pixelFromHsl255 (std::uint8_t& hueToRed, std::uint8_t& lightnessToGreen, std::uint8_t& saturationToBlue) noexcept
{
    const int h = hueToRed, l = lightnessToGreen, s = saturationToBlue;

    if (s == 0)
    {
        hueToRed = saturationToBlue = lightnessToGreen;
        return;
    }

    double p, q;
    ColourConversionsDetail::lightnessTerms (s, l, p, q);
    const double x = static_cast<double> (h);

    hueToRed         = static_cast<std::uint8_t> (hslChannel255Truncated (p, q, x + 85.0));
    lightnessToGreen = static_cast<std::uint8_t> (hslChannel255Truncated (p, q, x));
    saturationToBlue = static_cast<std::uint8_t> (hslChannel255Truncated (p, q, x - 85.0));
}

/** Red, green, blue (0..255) to hue, saturation and lightness, each rounded (+ 0.5, truncated),
    with the hue measured in units of sixthSize per sixth of a circle of circleSize (60 and 360
    for degrees, 42.5 and 255 for the 0..255 circle).
*/
inline void convertRgbToHslOnCircle (int red, int green, int blue, float sixthSize, float circleSize,
                              int& hue, int& saturation, int& lightness) noexcept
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
    const float s = range * 255.0f / static_cast<float> (l < 128.0f ? mx + mn : 511 - mx - mn);
    float h = red == mx   ? static_cast<float> (green - blue) / range
            : green == mx ? static_cast<float> (blue - red) / range + 2.0f
                          : static_cast<float> (red - green) / range + 4.0f;
    h *= sixthSize;

    if (h < 0.0f)            h += circleSize;
    else if (h > circleSize) h -= circleSize;

    saturation = static_cast<int> (s + 0.5f);
    hue = static_cast<int> (h + 0.5f);
}

//==============================================================================
/** Red, green, blue (0..255) to hue on the 0..255 circle, saturation and lightness, each
    rounded (+ 0.5, truncated). Formulas as pixelToHsl255; the hue can come out as 255.
*/
inline void convertRgbToHsl255 (int red, int green, int blue, int& hue, int& saturation, int& lightness) noexcept
{
    convertRgbToHslOnCircle (red, green, blue, 42.5f, 255.0f, hue, saturation, lightness);
}

/** Red, green, blue (0..255) to hue in degrees, saturation and lightness (0..255), each
    rounded (+ 0.5, truncated). The hue can come out as 360.
*/
inline void convertRgbToHsl (int red, int green, int blue, int& hue, int& saturation, int& lightness) noexcept
{
    convertRgbToHslOnCircle (red, green, blue, 60.0f, 360.0f, hue, saturation, lightness);
}

/** Hue on the 0..255 circle, saturation and lightness (0..255) back to red, green, blue,
    rounded (hslChannel255).
*/
inline void convertHslToRgb255 (int hue, int saturation, int lightness, int& red, int& green, int& blue) noexcept
{
    if (saturation == 0)
    {
        red = green = blue = lightness;
        return;
    }

    double p, q;
    ColourConversionsDetail::lightnessTerms (saturation, lightness, p, q);
    const double x = static_cast<double> (hue);

    red   = hslChannel255 (p, q, x + 85.0);
    green = hslChannel255 (p, q, x);
    blue  = hslChannel255 (p, q, x - 85.0);
}

/** Hue in degrees, saturation and lightness (0..255) back to red, green, blue, rounded
    (hueToChannelByte).
*/
inline void convertHslToRgb (int hue, int saturation, int lightness, int& red, int& green, int& blue) noexcept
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

//==============================================================================
namespace ColourConversionsDetail
{
    /** ceil(2^32 / d) for each divisor d from 2 to 510 (0 for 0 and 1, never divided by). */
    struct SmallReciprocals
    {
        std::uint32_t multiplier[511] = {};

        constexpr SmallReciprocals() noexcept
        {
            for (std::uint64_t d = 2; d < 511; ++d)
                multiplier[d] = static_cast<std::uint32_t> (((std::uint64_t { 1 } << 32) + d - 1) / d);
        }
    };

    inline constexpr SmallReciprocals smallReciprocals {};

    /** n / d, truncated, for 0 <= n < 2^18 and 2 <= d <= 510, by a multiplication.

        With m = ceil(2^32 / d) = (2^32 + e) / d, 0 <= e < d, n m / 2^32 exceeds n / d by less
        than n / 2^32 < 2^-14, while the fraction of n / d is at most 1 - 1 / d <= 1 - 1 / 510:
        the sum never reaches the next whole number.
    */
    inline int divideSmall (int n, int d) noexcept
    {
        return static_cast<int> ((static_cast<std::uint64_t> (n) * smallReciprocals.multiplier[d]) >> 32);
    }

    /** convertRgbToHslOnCircle computed in integers, for a sixth of twoSixths / 2 units.

        lightness = (max + min + 1) / 2; saturation = (510 range + d) / (2 d), d = max + min below
        lightness 128, else 511 - max - min; hue = (twoSixths n + range) / (2 range) for the hue
        n x sixth / range (n from the channel differences, negative ones a turn higher). Single
        precision rounds its quotients, but a quotient that is not a whole number halfway between
        two whole hue units lies at least 1 / 510 from one, far beyond its rounding: only an exact
        halfway hue, where the rounding decides, is left to the single-precision code.
    */
    inline void rgbToHslOnCircleInIntegers (int red, int green, int blue, int twoSixths, float sixthSize, float circleSize,
                                            int& hue, int& saturation, int& lightness) noexcept
    {
        const int mx = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
        const int mn = red < green ? (red < blue ? red : blue) : (green < blue ? green : blue);
        const int sum = mx + mn;

        lightness = (sum + 1) >> 1;

        if (mx == mn)
        {
            hue = saturation = 0;
            return;
        }

        const int range = mx - mn;
        const int d = sum < 256 ? sum : 511 - sum;
        saturation = divideSmall (510 * range + d, 2 * d);

        int n = red == mx   ? green - blue
              : green == mx ? blue - red + 2 * range
                            : red - green + 4 * range;

        if (n < 0)
            n += 6 * range;

        // At most 120 x 6 x 255 + 255 (degrees): below 2^18.
        const int twice = twoSixths * n + range;
        const int quotient = divideSmall (twice, 2 * range);

        if (quotient * 2 * range == twice)
        {
            int unusedSaturation, unusedLightness;
            convertRgbToHslOnCircle (red, green, blue, sixthSize, circleSize, hue, unusedSaturation, unusedLightness);
            return;
        }

        hue = quotient;
    }
}

/** convertRgbToHsl computed in integers: the same hue, saturation and lightness
    (see rgbToHslOnCircleInIntegers).
*/
inline void convertRgbToHslInIntegers (int red, int green, int blue, int& hue, int& saturation, int& lightness) noexcept
{
    ColourConversionsDetail::rgbToHslOnCircleInIntegers (red, green, blue, 120, 60.0f, 360.0f, hue, saturation, lightness);
}

/** convertRgbToHsl255 computed in integers: the same hue, saturation and lightness
    (see rgbToHslOnCircleInIntegers).
*/
inline void convertRgbToHsl255InIntegers (int red, int green, int blue, int& hue, int& saturation, int& lightness) noexcept
{
    ColourConversionsDetail::rgbToHslOnCircleInIntegers (red, green, blue, 85, 42.5f, 255.0f, hue, saturation, lightness);
}

namespace ColourConversionsDetail
{
    /** lightnessTerms as whole numbers over 65025: a = 65025 q and b = 65025 p = 510 l - a. */
    inline void lightnessTermsInIntegers (int s, int l, int& a, int& b) noexcept
    {
        a = l < 128 ? (s + 255) * l : 255 * (l + s) - l * s;
        b = 510 * l - a;
    }

    /** One channel of convertHslToRgb in integers: 255 times the channel value is v / 15300, with
        a = 255 q (over 255) and b = 510 l - a = 255 p (over 255); the byte is v / 15300 + 0.5,
        truncated. Double precision stays far from a rounding boundary except on one (at least
        1 / 30600 from it otherwise): there the double-precision code decides.
    */
    inline int hslChannelInIntegers (int a, int b, int x, int saturation, int lightness) noexcept
    {
        if (x > 360)    x -= 360;
        else if (x < 0) x += 360;

        // At most 60 x 130050 + 130050 x 60 in size: twice that stays well inside an int.
        int v;

        if (x < 60)        v = 60 * b + (a - b) * x;
        else if (x < 180)  v = 60 * a;
        else if (x < 240)  v = 60 * b + (a - b) * (240 - x);
        else               v = 60 * b;

        const int twice = 2 * v + 15300;
        const int byte = twice / 30600;

        if (byte * 30600 == twice)
        {
            double p, q;
            lightnessTerms (saturation, lightness, p, q);
            return hueToChannelByte (p, q, static_cast<double> (x));
        }

        return byte < 0 ? 0 : (byte > 255 ? 255 : byte);
    }
}

namespace ColourConversionsDetail
{
    /** The three channels of a colour in integers, with the channel function of a hue circle
        whose third is `third` units.
    */
    template <int (*channel) (int, int, int, int, int), int third>
    inline void hslToRgbInIntegers (int hue, int saturation, int lightness, int& red, int& green, int& blue) noexcept
    {
        if (saturation == 0)
        {
            red = green = blue = lightness;
            return;
        }

        int a, b;
        lightnessTermsInIntegers (saturation, lightness, a, b);

        red   = channel (a, b, hue + third, saturation, lightness);
        green = channel (a, b, hue, saturation, lightness);
        blue  = channel (a, b, hue - third, saturation, lightness);
    }
}

/** convertHslToRgb computed in integers: the same bytes (see hslChannelInIntegers). */
inline void convertHslToRgbInIntegers (int hue, int saturation, int lightness, int& red, int& green, int& blue) noexcept
{
    ColourConversionsDetail::hslToRgbInIntegers<&ColourConversionsDetail::hslChannelInIntegers, 120> (hue, saturation, lightness, red, green, blue);
}

namespace ColourConversionsDetail
{
    /** One channel of convertHslToRgb255 in integers: 255 times the channel value is v / 21675,
        with a and b as in hslChannelInIntegers and the ramp over 42.5 hue units doubled to 85
        so that v stays whole; the byte is v / 21675 + 0.5, truncated. Double precision stays
        at least 1 / 43350 from a rounding boundary except on one: there the double-precision
        code decides.
    */
    inline int hsl255ChannelInIntegers (int a, int b, int x, int saturation, int lightness) noexcept
    {
        if (x > 255)    x -= 255;
        else if (x < 0) x += 255;

        // At most 85 x 130050 + 2 x 130050 x 42 in size: well inside an int.
        int v;

        if (x <= 42)       v = 85 * b + 2 * (a - b) * x;
        else if (x <= 127) v = 85 * a;
        else if (x < 170)  v = 85 * b + 2 * (a - b) * (170 - x);
        else               v = 85 * b;

        const int twice = 2 * v + 21675;
        const int byte = twice / 43350;

        if (byte * 43350 == twice)
        {
            double p, q;
            lightnessTerms (saturation, lightness, p, q);
            return hslChannel255 (p, q, static_cast<double> (x));
        }

        return byte < 0 ? 0 : (byte > 255 ? 255 : byte);
    }
}

/** convertHslToRgb255 computed in integers, for hues from 0 to 255: the same bytes
    (see hsl255ChannelInIntegers).
*/
inline void convertHslToRgb255InIntegers (int hue, int saturation, int lightness, int& red, int& green, int& blue) noexcept
{
    ColourConversionsDetail::hslToRgbInIntegers<&ColourConversionsDetail::hsl255ChannelInIntegers, 85> (hue, saturation, lightness, red, green, blue);
}

//==============================================================================
/** convertRgbToHsl255InIntegers over count (alpha, red, green, blue) pixels, into three arrays
    of count values; eight pixels at a time where the processor has AVX2.
*/
void convertPixelsToHsl255 (const std::uint8_t* pixels, int count, std::int32_t* hue, std::int32_t* saturation,
                            std::int32_t* lightness) noexcept;

/** convertHslToRgb255InIntegers over count colours (hues 0..255, saturations and lightnesses
    0..255) into the red, green and blue bytes of count (alpha, red, green, blue) pixels; the
    alpha bytes are kept. Eight colours at a time where the processor has AVX2.
*/
void convertHsl255ToPixels (const std::int32_t* hue, const std::int32_t* saturation, const std::int32_t* lightness,
                            int count, std::uint8_t* pixels) noexcept;

/** convertRgbToHslInIntegers over count (alpha, red, green, blue) pixels, as convertPixelsToHsl255. */
void convertPixelsToHsl (const std::uint8_t* pixels, int count, std::int32_t* hue, std::int32_t* saturation,
                         std::int32_t* lightness) noexcept;

/** convertHslToRgbInIntegers over count colours (hues 0..360), as convertHsl255ToPixels. */
void convertHslToPixels (const std::int32_t* hue, const std::int32_t* saturation, const std::int32_t* lightness,
                         int count, std::uint8_t* pixels) noexcept;

/** Test hook: while refused, the pixel-run conversions take their scalar code on a processor
    with AVX2 too.
*/
void refuseAvx2HslForTests (bool refuse) noexcept;

