#pragma once

#include "imaging/brushes/KwBrush.h"
#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>

/** Stamping one brush dab into a colour picture.

    The dab (w x t pixels) is placed with its top-left pixel at (int(x - w x 0.5), int(y - t x 0.5))
    of the point, clipped to the picture; dab values of 0 change nothing. A point that is not
    finite stamps nothing.
*/

/** Paints colour (packed: alpha | red << 8 | green << 16 | blue << 24) through the brush's dab
    for scale. Per pixel under dab value v: coverage a = int(v x pressure) (limited to 0 .. 255),
    source alpha b = round(colour alpha x a / 255); b = 0 leaves the pixel, b = 255 replaces it by
    the colour; otherwise with c = round((255 - b) x pixel alpha / 255) the alpha becomes b + c and
    each colour channel (c x pixel channel + b x colour channel) / (b + c), truncated.
*/
void paintColourDab (KwImageRgbaBytes& picture, const KwStrokePoint& point, std::uint32_t colour, KwBrush& brush, float scale = 1.0f);

/** Lowers the alpha under the dab (scale 1) by the dab value, to 0 at least; the colour bytes
    stay. Neither the pressure nor the brush opacity scale the erasure.
*/
void eraseColourDab (KwImageRgbaBytes& picture, const KwStrokePoint& point, KwBrush& brush);
