#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>

/** The paint-area filter written the plain way, one histogram built from scratch per pixel.
    Slow, and kept only as the oracle the production filter is checked against.
*/
namespace PaintAreaReference
{
    /** The colour pick over all 256 bins, with the exponent 8 taken by three squarings. */
    void pick (const std::int32_t* counts, const std::int32_t* sumRed, const std::int32_t* sumGreen,
               const std::int32_t* sumBlue, std::uint8_t* pixel);

    /** Filters the whole picture in place on one thread with a ready footprint of
        (n + 1) x (n + 1) pixels (n = the footprint's width - 1).
    */
    void filterRows (KwImageRgbaBytes& image, const KwImageAlphaByte& footprint);

    /** The old two-part split: the upper half and the lower half are filtered as separate
        pictures that carry n context rows each, padded with transparent black where the
        picture has no rows to give.
    */
    void filterTwoParts (KwImageRgbaBytes& image, const KwImageAlphaByte& footprint);
}
