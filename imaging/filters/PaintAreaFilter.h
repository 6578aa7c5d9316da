#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>

/** The paint-area filter: a weighted-histogram mode filter over a brush-shaped window.

    Every pixel is replaced by the colour of the dominant brightness groups of its neighbourhood.
    The neighbourhood is the (2r + 1) x (2r + 1) window around the pixel, r = int(window) / 2,
    restricted to the pixels where the footprint (the brush resampled bilinearly to
    (n + 1) x (n + 1), n = int(window)) is at least 128; pixels outside the picture take no part.
    Luminance groups are int(0.2126 R + 0.7152 G + 0.0722 B) in double precision.

    The filter is the costliest step of a watercolour render: it runs on the reduced work copy
    only, slides the histograms of eight adjacent rows' windows along the rows together, and
    shares the rows among workers on the shared pool. Every window reads the whole unfiltered
    picture, so the output is the same bytes for any worker count.
*/

/** The exponent the paint-area filter gives pickHistogramColour. */
constexpr float paintAreaHistogramExponent = 8.0f;

/** Picks the output colour of one window from its luminance histogram.

    With M the largest count (at least 1), each occupied bin weighs w = (count / M)^exponent in
    single precision (a whole exponent from 0 to 255, within 0.001, is taken by repeated squaring;
    any other one by pow). Starting from a total of 0.000001, the bins are visited from
    luminance 0 upwards: total += w and channel += sum x w / count (multiply first). Each
    channel is channel / total, truncated and clamped into 0..255; a uniform channel value v
    therefore comes out as v - 1, and an empty histogram gives black.

    @param counts     256 pixel counts indexed by luminance
    @param sumRed     256 sums of red, per luminance bin (likewise green and blue)
    @param exponent   the weighting exponent (the filter passes 8)
    @param pixel      the A, R, G, B bytes of the output pixel: red, green and blue are written,
                      alpha is left alone
*/
void pickHistogramColour (const std::int32_t* counts, const std::int32_t* sumRed, const std::int32_t* sumGreen,
                          const std::int32_t* sumBlue, float exponent, std::uint8_t* pixel) noexcept;

/** Filters the picture in place with a ready footprint.

    @param image      the picture to filter (changed in place; alpha is left as it was)
    @param footprint  a square mask of (n + 1) x (n + 1) pixels; the window is 2 (n / 2) + 1 pixels
                      wide, so for an odd n the last row and column take no part
    @param numBands   the worker count; 0 or less means one per hardware thread. The workers
                      claim short runs of rows in turn; the bytes never depend on the count.
    @returns false, with the picture unchanged, when a picture is empty, the footprint is not
             square or memory runs out (counted as a failed allocation)
*/
bool paintAreaFilterWithFootprint (KwImageRgbaBytes& image, const KwImageAlphaByte& footprint, int numBands = 0);

/** Filters the picture in place with the paint-area filter.

    Alpha is left as it was; red, green and blue are replaced. The rows are filtered eight at a
    time by workers on the shared pool; a picture fewer than 2 x int(window) rows high is
    filtered by one worker.

    @param image     the picture to filter (changed in place)
    @param brush     the brush mask; only whether a footprint value is at least 128 matters
    @param window    the window size in pixels (0 to 65535; the integer part is used)
    @param numBands  the worker count; 0 or less means one per hardware thread
    @returns false, with the picture unchanged, when the picture or the brush is empty, the
             window is out of range or memory runs out
*/
bool applyPaintAreaFilter (KwImageRgbaBytes& image, const KwImageAlphaByte& brush, float window, int numBands = 0);

/** applyPaintAreaFilter on the calling thread alone (one worker). */
bool paintAreaFilterRows (KwImageRgbaBytes& image, const KwImageAlphaByte& brush, float window);

/** The filter's footprint: a new (n + 1) x (n + 1) mask with n = int(window), the whole brush
    resampled into it bilinearly; a null handle when the brush is empty,
    the window is out of range or memory runs out.
*/
KwRef<KwImageAlphaByte> makePaintAreaFootprint (const KwImageAlphaByte& brush, float window);

/** Test hook: frees the planes the last filter kept for the next one, which then makes its own. */
void paintAreaFilterFreeKeptPlanesForTests();
