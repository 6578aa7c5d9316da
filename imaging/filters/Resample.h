#pragma once

#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>
#include <functional>

/** The resampling type shared by the resamplers: a plain int.

    | type | RGBA pictures     | masks                        |
    |------|-------------------|------------------------------|
    | 0    | nearest           | nearest                      |
    | 1    | bilinear          | bilinear (8-bit weights)     |
    | 2    | bilinear          | bicubic (Keys, a = -0.5)     |
    | 3    | area average      | area average                 |
    | 4    | bilinear when the destination's span x is larger than the source's, else area average |
    | 5    | bilinear          | nothing is drawn             |
    | 50   | resize only: the picture is reallocated at the new size, every byte 0 |
    Any other type draws nothing.
*/
namespace ResampleType
{
    constexpr int nearest = 0;
    constexpr int bilinear = 1;
    constexpr int bicubicForMasks = 2;
    constexpr int areaAverage = 3;
    constexpr int automatic = 4;
    constexpr int bilinearRgbaOnly = 5;
    constexpr int reallocateOnly = 50;
}

/** Draws the source rectangle of source into the destination rectangle of self.

    Rectangles are inclusive. When the integer spans (right - left) of both rectangles agree in both
    directions the pixels are copied unchanged with copyRectFrom, whatever the type. Otherwise the
    scale is int(source span + 1) / int(destination span + 1) in each direction and destination
    pixel (x, y) reads the source at (source left + (x - destination left) x kx, ... ky):
    type 0 the pixel at the truncated position (0 outside the source), types 1, 2 and 5 the bilinear
    sample (KwImageRgbaBytes::sampleBilinear), type 3 the mean of the source box from the position of
    (x, y) to that of (x + 1, y + 1) with pixels outside the source counted as transparent black,
    all four channels alike, truncated.

    Destination pixels outside self are skipped; pixels outside the destination rectangle are not
    touched. Runs in row bands; the bytes do not depend on the band count.

    @returns true when drawn (or nothing was to be drawn); false when a picture is empty, a
             rectangle is not finite, or memory runs out (counted as a failed allocation; the
             destination rectangle is then part-drawn)
*/
bool resampleRect (KwImageRgbaBytes& self, const KwImageRgbaBytes& source,
                   const KwFloatRect& sourceRect, const KwFloatRect& destRect, int type);

/** The mask resampler: all eight coordinates are truncated first and spans map onto spans without
    the + 1, so destination pixel (x, y) reads the source at
    (source left + (x - destination left) x source span x / max(1, destination span x), ...).
    Type 0 nearest (0 outside the source), 1 bilinear and 2 bicubic through sample(), 3 area
    average, 4 automatic; other types draw nothing. Equal spans copy the pixels unchanged.
    Returns as the RGBA form does.
*/
bool resampleRect (KwImageAlphaByte& self, const KwImageAlphaByte& source,
                   const KwFloatRect& sourceRect, const KwFloatRect& destRect, int type);

/** Resamples the whole source bilinearly into the whole of self (resampleRect with type 1 and
    both full rectangles) as if pixelStep had changed the source first, leaving the source as it
    is. pixelStep must change each pixel on its own, never reading its neighbours (a colour
    change); it runs on a compact copy of just the source pixels the resample reads, so a
    reduction pays for a fraction of the pixels.
    @returns false when a picture is empty, memory runs out or pixelStep fails (self is then
             undefined)
*/
bool resampleAfterPixelStep (KwImageRgbaBytes& self, const KwImageRgbaBytes& source,
                             const std::function<bool (KwImageRgbaBytes&)>& pixelStep);

/** Replaces self's pixels by a width x height resample of the whole picture; the object (its count
    and identity) stays the same. Type 4 becomes 3 when the picture gets narrower, else 1; type 50
    only reallocates (every byte 0). The picture is resampled from (0, 0, W - 1, H - 1) into
    (0, 0, width - 1, height - 1). An empty picture becomes a width x height picture of zero bytes.

    @returns false, leaving the picture as it was, when the new size is refused (0 or negative
             sides, more pixels than PixelLimits allows) or memory runs out
*/
bool resize (KwImageRgbaBytes& self, int width, int height, int type);

/** Mask form of resize: the mask is resampled from (0, 0, W, H) into (0, 0, width, height), so its
    spans are its sizes. Same failure result as the RGBA form.
*/
bool resize (KwImageAlphaByte& self, int width, int height, int type);

/** One sample of a mask at float coordinates.

    Type 0: the byte at index int(width x y + x) (0 when that index lies outside the mask).
    Type 1: bilinear with 8-bit weights; the position is kept inside the mask first.
    Type 3: the byte at the truncated position, clamped into the mask.
    Any other type: bicubic over the 4 x 4 neighbours (clamped into the mask) with cubicKernel
    weights, + 0.5, truncated and clamped to 0..255.
    @returns 0 for an empty mask
*/
std::uint8_t sample (const KwImageAlphaByte& self, float x, float y, int type) noexcept;

/** The Keys cubic kernel with a = -0.5: for a = |x|, 1.5a^3 - 2.5a^2 + 1 below 1, otherwise
    -0.5a^3 + 2.5a^2 - 4a + 2.
*/
float cubicKernel (float x) noexcept;

/** Replaces self by a picture of the target's size (int(right - left + 1) x int(bottom - top + 1))
    holding the whole picture resampled bilinearly into the smallest rectangle of its aspect that
    covers the target, centred on it (KwFloatRect::coverAspect), clipped to the new picture.

    @returns false, leaving the picture as it was, when self is empty or the size is refused
*/
bool scaleToFill (KwImageRgbaBytes& self, const KwFloatRect& target);
