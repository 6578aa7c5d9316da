#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>

/** The median filter: each output value is the exact median of the (2r + 1) x (2r + 1) window
    around it (the value at which the running count of the window's sorted values first exceeds
    2r^2 + 2r). Pixels outside the picture repeat the nearest border pixel.

    The work is the constant-time median of sliding histograms: per column a coarse (16-bin) and a
    fine (256-bin) histogram moved down one row per output row, and a window histogram moved right
    one column per output pixel whose fine segments are brought up to date only when the median
    lands in them. The cost per pixel does not grow with the radius.

    A radius larger than the picture allows (2r + 1 above the width or height) is shrunk to
    (min(width, height) - 1) / 2. Rows run in bands; the bytes do not depend on the band count or on
    the stripe cut.
*/

/** Median-filters a mask into dest, which takes the source's size when it differs.
    Source and dest may be the same mask (the source is copied first).
    @returns false when the source is empty or memory runs out (counted as a failed allocation);
             dest's pixels are then undefined
*/
bool medianFilterMask (const KwImageAlphaByte& source, KwImageAlphaByte& dest, int radius);

/** The median of each of the four bytes of an RGBA picture, alpha included; otherwise as
    medianFilterMask.
*/
bool medianFilterRgba (const KwImageRgbaBytes& source, KwImageRgbaBytes& dest, int radius);

/** Median-filters raw pixel rows: cuts the picture into vertical stripes that keep at most 481
    column histograms live (more only for radii above 120) and filters each stripe.

    @param source        first byte of the source rows
    @param dest          first byte of the destination rows (may be the source; it is copied first)
    @param width         pixels a row
    @param height        rows
    @param sourceStride  bytes from one source row to the next
    @param destStride    bytes from one destination row to the next
    @param radius        window radius (shrunk to fit, see above; 0 copies)
    @param bytesPerPixel bytes a pixel; each byte is filtered as its own channel
    @returns false when the rows are not valid or memory runs out (counted as a failed
             allocation); the destination is then part-filtered
*/
bool medianFilterStripes (const std::uint8_t* source, std::uint8_t* dest, int width, int height,
                          int sourceStride, int destStride, int radius, int bytesPerPixel);

/** Filters one vertical stripe of width columns. The stripe's first r and last r output columns are
    written only where it touches the picture's left or right border (the columns beyond the border
    repeat the border column); elsewhere the neighbouring stripe writes them. Source and dest must
    not overlap. The stripe needs at least 2r + 1 columns unless it touches a border; a radius that
    does not fit the stripe's rows and (for a stripe touching both borders) columns is shrunk.
    @returns false as medianFilterStripes does
*/
bool medianFilterStripe (const std::uint8_t* source, std::uint8_t* dest, int width, int height,
                         int sourceStride, int destStride, int radius, int bytesPerPixel,
                         bool touchesLeftBorder, bool touchesRightBorder);

/** Test hook: while refused, the filter runs its SSE2 code on a processor with AVX2 too. */
void medianFilterRefuseAvx2ForTests (bool refuse) noexcept;
