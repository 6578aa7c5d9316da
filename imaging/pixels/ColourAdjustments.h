#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

/** Colour changes of whole pictures: weighted desaturation and hue rotation.

    Both run in row bands (ParallelRows) and give the same bytes for any band count. The
    saturation change lives with ColourRangeAdjustment (applySaturationAdjustment).
*/

/** Mixes a weighted grey of source into self.

    g = int(red x redWeight + green x greenWeight + blue x blueWeight), clamped to 0..255; the
    grey pixel (source alpha, g, g, g) is mixed with the source pixel: every byte becomes
    int(grey x amount + source x (1 - amount)), clamped (blendPixelTowards). Source may be self.

    @returns false (nothing changes) unless both are valid and of one size
*/
bool desaturateFrom (KwImageRgbaBytes& self, const KwImageRgbaBytes& source,
                     float redWeight, float greenWeight, float blueWeight, float amount) noexcept;

/** Rotates the hue of every pixel of self and stores the result in destination.

    Each pixel goes to the 0..255 HSL scale (pixelToHsl255), its hue byte becomes
    int(hue + amount x 100) modulo 256, and it comes back with pixelFromHsl255; alpha is kept.
    The conversion runs in place, so self's own pixels end up shifted as well. Destination may
    be self. A non-finite amount counts as 0.

    @returns false (nothing changes) unless both are valid and of one size
*/
bool shiftHueInto (KwImageRgbaBytes& self, KwImageRgbaBytes& destination, float amount) noexcept;
