#pragma once

#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

/** Cutting the chosen part out of a picture (the engine side of the crop; no interface). */
namespace CropApply
{
    /** The pixels of source inside fractions (left, top, right, bottom of the picture, 0..1) as a
        new picture, copied one to one.

        fractions is clamped in place first: left and top to at least 0, right and bottom to at
        most 1 (a NaN edge becomes that bound). The new size is int ((right - left) x width) by
        int ((bottom - top) x height); the copy starts at column int (width x left) and row
        int (height x top).
        With a fixed aspect ratio (width over height, above 0) the cut is then narrowed in one
        direction, about its centre, so that its pixel size has that ratio exactly (rounded to
        whole pixels): the frame on the screen gives the ratio only as closely as its display
        pixels allow.
        @returns the new picture, or null (changing nothing else) for an empty source, a size
                 below 1 x 1 after clamping, or when memory runs out
    */
    KwRef<KwImageRgbaBytes> cutOut (const KwImageRgbaBytes& source, KwFloatRect& fractions, float aspectRatio = 0.0f);
}
