#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"

/** Builds the wet-edge mask of a painted picture's grey mask: the edges of the paint areas,
    pushed towards 0 or 255 and softened.

    Steps: median of the grey mask with radius int((detail x 9 + 3) x scale) (shrunk so that the
    window fits the mask); Sobel edges of the median; every non-zero edge value times
    strength x 5; the contrast curve with k = min(strength x 0.1 + 0.85, 1); then the fractional
    blur with radius 1.75 x scale.

    @param grey      the grey mask; used as scratch, so it is changed
    @param output    receives the wet-edge mask; the same size as grey
    @param strength  edge gain, 0.1 .. 0.55 from the mask builder
    @param detail    median size, 0.1 .. 1 from the mask builder (larger is coarser)
    @param scale     the work copy's size over the 1500 box (about 1)
    @returns false when the sizes differ, a mask is empty or memory runs out
*/
bool buildWetEdgeMap (KwImageAlphaByte& grey, KwImageAlphaByte& output, float strength, float detail, float scale);
