#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>
#include <vector>

/** The unsharp mask for RGBA pictures and the line blurs it is built from.

    Lines are runs of pixels of bytesPerPixel bytes; every byte of a pixel (alpha included) is
    blurred as its own channel.
*/

/** Writes the sharpened source into self: every byte = clamp(source + amount x (source - blurred),
    0, 255) in double precision, truncated. The blur is a Gaussian kernel (buildGaussianKernel) for
    radius < 10, otherwise three box passes of width d = int(sqrt(2 pi) x 3 radius / 4 + 0.5) (three
    centred passes for an odd d; for an even d one offset left, one offset right and one centred pass
    of d + 1), run over every row of the source into self, then over every column of self.

    self takes the source's size when it differs; the source may be self (it is copied first).
    Rows and columns run in bands; the bytes do not depend on the band count.
    @returns false when the source is empty or radius or amount is not a finite number (self
             unchanged), or when memory runs out (counted as a failed allocation; self is then
             undefined)
*/
bool applyUnsharpMask (KwImageRgbaBytes& self, const KwImageRgbaBytes& source, double radius, double amount);

/** The Gaussian kernel of the unsharp mask: sigma = |radius| + 1, reach 2 sigma, length
    2 x ceil(2 sigma - 0.5) + 1. Entries above the middle are the mean of exp(-t^2 / (2 sigma^2))
    over the 50 points t = (i - middle - 0.5) + 0.02 j, j = 1..50, where points beyond the reach
    count as 0; the lower half mirrors the upper; the middle is the mean over the 51 points
    t = -0.5 + 0.02 j, j = 0..50. The entries are then divided by their sum.
    @returns the kernel (its size is the length); empty for a radius that is not finite or whose
             kernel would pass 2^20 entries
*/
std::vector<double> buildGaussianKernel (double radius);

/** Convolves one line with a kernel of odd length L (middle m = L / 2), each result
    sum / scale + 0.5 truncated. Inner positions use the whole kernel with scale 1; near the ends
    (and everywhere in a line shorter than the kernel) only the entries that meet a pixel are used
    and scale is their sum.
    @param kernel        length doubles
    @param source        pixelCount pixels
    @param dest          pixelCount pixels, written (must not overlap source)
    @param bytesPerPixel bytes a pixel (4 for RGBA rows)
*/
void gaussianBlurLine (const double* kernel, int length, const std::uint8_t* source, std::uint8_t* dest,
                       int pixelCount, int bytesPerPixel = 4);

/** One box pass over a line. The window of position p covers p - (d - 1) / 2 .. p + (d - 1) / 2 for
    an odd d; for an even d, p - d / 2 .. p + d / 2 - 1 with offset -1 and p - d / 2 + 1 .. p + d / 2
    with offset 1 (any other offset, or d < 1, writes nothing). Only pixels inside the line count:
    every byte = (sum + count / 2) / count.
    @param dest  pixelCount pixels, written (must not overlap source)
*/
void boxBlurLine (int boxWidth, int offset, const std::uint8_t* source, std::uint8_t* dest,
                  int pixelCount, int bytesPerPixel = 4);
