#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"

/** Writes a mask through a brightness table and an S-shaped contrast curve.

    Contrast k is clamped into -0.99 .. 0.99. Brightness b (applied only when not 0), per value v:
    int((b + 1) x v) for b < 0, else int((1 - v / 255) x b x 255 + v), in single precision,
    clamped into 0..255. Contrast (none when k = 0), per value v after brightness, with
    u = 2 (1 - v / 255) and l = 2 v / 255 in double precision and each result int(255 t) clamped:
    k < 0: t = 1 - u^(k + 1) / 2 for v >= 128, l^(k + 1) / 2 below; k > 0: the same with the
    exponent 1 / (1 - k), a steep curve towards 0 and 255.

    @param mask        receives the result; the same size as source, which may be mask itself
    @param source      the values to map
    @param brightness  b, normally -1 .. 1
    @param contrast    k, normally -1 .. 1
    @returns false (mask unchanged) when the sizes differ or a mask is empty
*/
bool applyBrightnessContrast (KwImageAlphaByte& mask, const KwImageAlphaByte& source, float brightness, float contrast);
