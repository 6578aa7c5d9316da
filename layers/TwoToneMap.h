#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>

/** Maps every pixel of picture onto the two-colour ramps of the two-tone effect, in place.

    With t = (R + G + B) / 765 and o = 0.125 R + 0.125 G + 0.75 B: dark pixels (t <= 0.5) run
    from opaque black to mainColour (amount 2t), light ones from mainColour to opaque white
    (amount 1 - 2(t - 0.5)); when o > 0 the result is mixed by o / 255 toward the same ramp built
    on secondaryColour. Each pixel keeps its own alpha. Colours are packed (PixelColour).

    Runs in row bands (numBands 0 = the default count); the bytes do not depend on the count.
    Call from any one thread that owns the picture.
*/
void applyTwoToneMap (KwImageRgbaBytes& picture, std::uint32_t mainColour, std::uint32_t secondaryColour,
                      int numBands = 0) noexcept;

/** Test hook: while refused, the map takes its one-pixel-at-a-time code on a processor with
    AVX2 too.
*/
void twoToneMapRefuseAvx2ForTests (bool refuse) noexcept;

/** The random tint of the two-tone effect for one draw r (0 to 0.9999999): the hue int(r x 360)
    at saturation 84/255 and lightness 150/255. The alpha byte of keepAlphaFrom is kept.
*/
std::uint32_t randomTwoToneColour (float r, std::uint32_t keepAlphaFrom) noexcept;
