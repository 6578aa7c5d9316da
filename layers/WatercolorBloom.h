#pragma once

#include "imaging/pixels/ColourConversions.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

/** The bloom pass of the watercolour effect: brightens or darkens picture through a bloom mask,
    in place, keeping hue and saturation.

    For each pixel with mask value m: d = m - 128 when inverse, else 127 - m; the lightness
    l' = l + d x strength x 0.35 (single precision, truncated toward zero, clamped to 0..255);
    the colour is rebuilt from its hue (degrees), saturation and l'; a grey stays grey; alpha
    is unchanged. The conversions run in integers with the results of convertRgbToHsl (single
    precision) and convertHslToRgb (double precision).

    Nothing happens when the mask's size differs from the picture's (it is never indexed out of
    its bounds) or the picture is empty. Runs in row bands (numBands 0 = default); the bytes do
    not depend on the count.
*/
/** The bloom pass on one pixel: the lightness change of every mask value, made once. */
class BloomPixel
{
public:
    BloomPixel (float bloomStrength, bool inverse) noexcept;

    /** Brightens or darkens the (a, r, g, b) pixel at p by mask value m, in place. */
    void apply (std::uint8_t* p, int m) const noexcept
    {
        int hue, saturation, lightness;
        convertRgbToHslInIntegers (p[1], p[2], p[3], hue, saturation, lightness);

        const float shifted = static_cast<float> (lightness) + change[m];
        int r, g, b;
        convertHslToRgbInIntegers (hue, saturation, PixelColour::clampByte (static_cast<int> (shifted)), r, g, b);
        p[1] = static_cast<std::uint8_t> (r);
        p[2] = static_cast<std::uint8_t> (g);
        p[3] = static_cast<std::uint8_t> (b);
    }

    /** Brightens or darkens count (a, r, g, b) pixels in place, each by its mask value: the
        same bytes as apply() on each, with the conversions run over the whole row.
    */
    void applyToRow (std::uint8_t* pixels, const std::uint8_t* maskValues, int count) const noexcept;

private:
    float change[256];
};

void applyBloomPass (KwImageRgbaBytes& picture, const KwImageAlphaByte& mask, float bloomStrength,
                     bool inverse, int numBands = 0) noexcept;
