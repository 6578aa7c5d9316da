#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"

#include <cstdint>
#include <vector>

/** Blurs of masks: the box blurs behind the wet-edge mask, and a Gaussian blur over runs of equal
    values with its threshold.

    The mask blurs take a source and a destination; the destination takes the source's size when
    it differs, and the two may be the same mask. They run in row bands and give the same bytes for
    any band count. Each returns false when the source is empty (leaving the destination as it
    was) or memory runs out (counted as a failed allocation; the destination is then undefined).
*/

/** The mean of the (2s + 1) x (2s + 1) window, s = int(radius + 0.5), over the pixels of the window
    that lie inside the mask (fewer at the borders): sum / count in single precision, truncated.
    When s is below 1 (a radius below 0.5) the source is copied.
*/
bool boxBlurMask (const KwImageAlphaByte& source, KwImageAlphaByte& dest, float radius);

/** A box blur that moves smoothly with a fractional radius.
    radius <= 0 copies. Below 3: a whole radius is boxBlurMask with it; otherwise boxBlurMask with
    int(radius) (a copy for 0) is mixed towards boxBlurMask with ceil(radius) by the fraction, with
    KwImageAlphaByte::blendWith. From 3 upwards: two passes of boxBlurMask with radius / 2.
*/
bool blurMaskSmooth (const KwImageAlphaByte& source, KwImageAlphaByte& dest, float radius);

/** blurMaskSmooth one level up: radius <= 0 copies; a whole radius is blurMaskSmooth with it;
    otherwise blurMaskSmooth with int(radius) is mixed towards blurMaskSmooth with ceil(radius) by the
    fraction. A radius of 1.75 gives a 3 x 3 box and a 5 x 5 box mixed 1 : 3.
*/
bool blurMaskFractional (const KwImageAlphaByte& source, KwImageAlphaByte& dest, float radius);

/** One entry of a run-length line: how many equal values run from this position to the end of its
    run (this one included), and the value.
*/
struct RunLengthEntry
{
    int length;
    std::uint8_t value;
};

/** Encodes a line for the run-length Gaussian: entry j holds the number of values equal to
    line[j] from j to the end of that run, and line[j].
    @param line   count bytes
    @param out    count entries, written
*/
void runLengthsToEnd (const std::uint8_t* line, RunLengthEntry* out, int count);

/** Integer Gaussian weights that fall to 1/255 at the reach. */
struct GaussianWeights255
{
    std::vector<int> weights;   ///< 2 x reach + 1 weights; weights[reach + i] is the weight at offset i
    int reach = 0;
};

/** With a = 2 sigma^2: reach n = ceil(sqrt(-ln(1/255) x a)); weight 255 at offset 0 and
    int(exp(-i^2 / a) x 255) at +-i. Returns no weights (reach 0, empty) for a sigma that is not
    a positive finite number or whose reach would pass 2^24.
*/
GaussianWeights255 buildGaussianWeights255 (double sigma);

/** Blurs a mask in place with the integer Gaussian of reach |radius x 1.35| + 1: columns first, then
    rows, each line summed over its runs of equal values, with the line's first value standing for
    everything before it and its last value for everything after; integer division by the total
    weight. Does nothing when radius <= 0 (or not a number) or the mask is empty.
    @returns false when memory runs out in its passes (counted as a failed allocation; the mask is
             then part-blurred)
*/
bool gaussianBlurMaskRunLength (KwImageAlphaByte& mask, double radius);

/** Every value below limit becomes 255, every other value 0. */
void thresholdBelow (KwImageAlphaByte& self, std::uint8_t limit) noexcept;
