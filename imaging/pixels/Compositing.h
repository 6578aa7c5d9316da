#pragma once

#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <cstdint>

/** Straight-alpha source-over and the blends that combine two pictures.

    Every operation changes `self` in place, pixel by pixel, and reads the other pictures at
    the same (x, y) unless its comment says otherwise. Any of the other pictures may be `self`
    itself. Each pass runs in row bands (ParallelRows) and gives the same bytes for any band
    count. The caller keeps the pictures alive and untouched by other threads for the call.

    Pictures must be valid and large enough for the pass; when they are not, nothing changes
    and the operation returns false.
*/

/** Draws every pixel of source over the pixel of self at the same place (compositePixelOver).
    @returns false (nothing changes) unless both pictures are valid and of one size
*/
bool compositeOver (KwImageRgbaBytes& self, const KwImageRgbaBytes& source) noexcept;

/** Flattens self onto a solid colour: every pixel becomes the pixel drawn over the colour
    (alpha 0 gives the colour, alpha 255 keeps the pixel).
    @param colour  a packed colour (alpha | red << 8 | green << 16 | blue << 24)
    @returns false for an empty picture
*/
bool compositeOntoColour (KwImageRgbaBytes& self, std::uint32_t colour) noexcept;

/** compositeOntoColour on one row of width pixels: dest receives the pixels of src drawn over
    the colour. src and dest may be the same row.
*/
void compositeRowOntoColour (const std::uint8_t* src, std::uint8_t* dest, int width, std::uint32_t colour) noexcept;

/** Draws source over self with the source's alpha scaled by the mask.

    Coverage c = mask x source alpha / 255 (integer); 0 leaves the pixel. Otherwise
    e = da + c x (255 - da) / 255 (double), alpha = int(e), and each colour channel is
    (c x s + d x (e - c)) / e rounded to the nearest byte.

    @param rect  the pixels to touch, inclusive, coordinates truncated; null means the whole
                 picture. It is clipped to all three pictures.
    @returns false (nothing changes) unless the three pictures are valid and of one size
*/
bool compositeThroughMask (KwImageRgbaBytes& self, const KwImageRgbaBytes& source, const KwImageAlphaByte& mask,
                           const KwFloatRect* rect = nullptr) noexcept;

/** Darkens self where the mask is set, multiplying by source.

    For every pixel whose mask byte m is not 0: red, green and blue become div255(source x self)
    (alpha kept); with t = div255(m x source alpha) and f = 1 - t / 255 x strength (float), every
    channel (alpha too) is then int(multiplied x (1 - f) + old x f), clamped. Passing self as the
    source darkens the masked pixels towards their square.

    @returns false (nothing changes) unless the three pictures are valid and of one size
*/
bool multiplyThroughMask (KwImageRgbaBytes& self, const KwImageRgbaBytes& source, const KwImageAlphaByte& mask,
                          float strength) noexcept;

/** Multiply blend weighted by the top's alpha, over the bottom's size.

    m = ((top x bottom) >> 8) per colour channel (so 255 x 255 gives 254), alpha the bottom's;
    with w = top alpha / 255 (float) each of self's four bytes becomes int(self x (1 - w) + m x w),
    clamped.

    @returns false (nothing changes) unless all are valid and self and top are at least the
             bottom's size
*/
bool multiplyBlend (KwImageRgbaBytes& self, const KwImageRgbaBytes& bottom, const KwImageRgbaBytes& top) noexcept;

/** Overlay blend of top on bottom, drawn over self, over the bottom's size.

    A top of another size is sampled at the nearest pixel: row int(topHeight / bottomHeight x y),
    column int(topWidth / bottomWidth x x) (float). Per colour channel: bottom < 128 gives
    2 x t x b / 255, else 255 - 2 x (255 - t) x (255 - b) / 255 (integer). The overlay colour's
    alpha is ta x ba / 255 (truncated); it is drawn over self's pixel with compositePixelOver.

    @returns false (nothing changes) unless all are valid and self is at least the bottom's size
*/
bool overlayBlend (KwImageRgbaBytes& self, const KwImageRgbaBytes& bottom, const KwImageRgbaBytes& top) noexcept;
