#pragma once

#include "imaging/brushes/KwBrush.h"
#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/pixels/KwImageAlphaByte.h"

/** Stamping one brush dab into a mask.

    The dab is the brush's dab at scale 1, w x h pixels, placed with its top-left pixel at
    (int(x - w / 2), int(y - h / 2)) of the point and clipped to the mask; dab bytes of 0 leave
    the mask alone. The point's pressure is its extra0 value.
*/

/** Raises the mask under the dab: with s = int(int(v x level / 255) x pressure) (limited to
    0 .. 255) for dab byte v, the mask value m becomes m + s x (255 - m) / 255 (integer division).
    Never lowers a value.

    @param level  the paint level, 0 to 255 (other values are limited to that range)
*/
void paintBrushDab (KwImageAlphaByte& mask, const KwStrokePoint& point, int level, KwBrush& brush);

/** Lowers the mask under the dab: m becomes int(m - v x strength x pressure), limited to 0 .. 255.
    Never raises a value: a strength or pressure that is not finite, or whose product is not
    above 0, changes nothing.
*/
void eraseBrushDab (KwImageAlphaByte& mask, const KwStrokePoint& point, KwBrush& brush, float strength);
