#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>

/** A hue / lightness / saturation adjustment by hue range.

    Hues live on the 0..255 circle, cut into six ranges at 21, 64, 106, 149, 192, 234 and 255:
    below 21 is range 0 (reds), below 64 range 1, below 106 range 2, below 149 range 3, below 192
    range 4, below 234 range 5, and from 234 up range 0 again. Each range adds its own shift to
    the master one; `feather` (percent) blends neighbouring ranges across each cut.

    The settings are plain public data; buildTables() turns them into the three per-range maps,
    and apply() builds the tables and runs the adjustment over a picture. An object is used by
    one thread at a time; apply() itself splits the picture into row bands.
*/
class ColourRangeAdjustment
{
public:
    static constexpr int numRanges = 6;

    /** A reset adjustment (every value 0, so apply() only re-rounds the colours). */
    ColourRangeAdjustment() noexcept { reset(); }

    /** Sets every setting and every table entry to 0. */
    void reset() noexcept;

    /** Fills the three maps from the settings, for each range r and each value v:

        - hue map = v + int((master hue + hue of r) x 255 / 360), plus 255 when negative, minus
          255 when above 255;
        - with c = int((master lightness + lightness of r) x 127 / 100): 0 when c < -255,
          v x (c + 255) / 255 when c < 0, else (255 - v) x min(c, 255) / 255 + v;
        - with a = int((saturation of r + master saturation) x 255 / 100) and m = 0 below -255,
          a + 255 below 256, else 510: min(255, v x m / 255).

        Settings too large for an int (or NaN) are limited first, so stored presets with wild
        values give extreme but defined maps.
    */
    void buildTables() noexcept;

    /** Builds the tables and adjusts every pixel of source into destination.

        Each pixel goes to hue, saturation and lightness (convertRgbToHsl255), through the maps
        of its range (feathered between neighbouring ranges when feather / 100 x 21 > 1), and back
        (convertHslToRgb255); it keeps the source's alpha. Source and destination may be the same
        picture.

        @returns false (nothing changes) unless both are valid and of one size
    */
    bool apply (const KwImageRgbaBytes& source, KwImageRgbaBytes& destination) noexcept;

    /** The range (0..5) of a hue on the 0..255 circle, unfeathered. */
    static int rangeOfHue (int hue) noexcept;

    //==============================================================================
    double masterHue = 0;                       /**< degrees */
    double rangeHue[numRanges] = {};            /**< degrees */
    double masterLightness = 0;                 /**< percent */
    double rangeLightness[numRanges] = {};      /**< percent */
    double masterSaturation = 0;                /**< percent */
    double rangeSaturation[numRanges] = {};     /**< percent */
    double feather = 0;                         /**< percent of the range overlap */

    std::int32_t hueMap[numRanges][256] = {};
    std::int32_t lightnessMap[numRanges][256] = {};
    std::int32_t saturationMap[numRanges][256] = {};
};

/** Changes the saturation of every pixel: a reset ColourRangeAdjustment with master saturation
    amount x 100 applied from source to destination (which may be the same picture).

    Saturation becomes min(255, s x m / 255) with m = int(amount x 255) + 255 limited to 0..510:
    -1 makes every pixel grey, 1 doubles the saturation. Hue and lightness only pass through the
    rounding of the conversions.

    @returns false (nothing changes) unless both are valid and of one size
*/
bool applySaturationAdjustment (const KwImageRgbaBytes& source, KwImageRgbaBytes& destination, double amount) noexcept;
