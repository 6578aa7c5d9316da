#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"

/** Writes the Sobel edge strength of a mask: min(255, |Gx| + |Gy|) with the 3 x 3 Sobel
    responses (Gx: left column minus right column, Gy: row below minus row above, weights
    1, 2, 1). Pixels of the first and last row and column are 0.

    @param source    the mask to measure
    @param output    receives the edges; the same size as source, and may be source itself
    @param numBands  the band count; 0 or less means one per hardware thread
    @returns false (output unchanged) when the sizes differ, a mask is empty or memory runs out
*/
bool sobelEdgeMagnitude (const KwImageAlphaByte& source, KwImageAlphaByte& output, int numBands = 0);
