#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

/** The bloom pass of the watercolour effect: brightens or darkens picture through a bloom mask,
    in place, keeping hue and saturation.

    For each pixel with mask value m: d = m - 128 when inverse, else 127 - m; the lightness
    l' = l + d x strength x 0.35 (single precision, truncated toward zero, clamped to 0..255);
    the colour is rebuilt from its hue (degrees), saturation and l'; a grey stays grey; alpha
    is unchanged.

    Nothing happens when the mask's size differs from the picture's (it is never indexed out of
    its bounds) or the picture is empty. Runs in row bands (numBands 0 = default); the bytes do
    not depend on the count.
*/
void applyBloomPass (KwImageRgbaBytes& picture, const KwImageAlphaByte& mask, float bloomStrength,
                     bool inverse, int numBands = 0) noexcept;
