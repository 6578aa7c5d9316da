#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/RenderRandom.h"

/** Roughens a mask by copying each value to a random nearby pixel.

    For every pixel (x, y), three draws a, b, c give angle = a x 2 pi - pi (double, then float),
    dx = floor(sin(angle) x (2 x D x b - D)) and dy = floor(cos(angle) x (2 x D x c - D)); when
    (x + dx, y + dy) lies inside the mask it takes the current value of (x, y). The mask is
    changed in place, so a value moved forward may be moved again.

    The rows are cut into fixed chunks taller than twice the reach of a move; the even chunks run
    first, then the odd ones, so chunks that run at the same time never touch the same pixel. Each
    chunk, in raster order, draws from its own generator derived from one draw of `random`, so a
    seed gives the same mask for any band count.

    @param mask      the mask to scatter in place (nothing happens to an empty mask)
    @param distance  D, the largest move in pixels (a non-finite distance changes nothing)
    @param random    the render's generator; advanced by one draw
    @param numBands  the band count; 0 or less means one per hardware thread
*/
void scatterRandomly (KwImageAlphaByte& mask, float distance, RenderRandom& random, int numBands = 0);

/** Test hook: while refused, the scatter takes its one-pixel-at-a-time path even where the
    processor could run eight pixels at a time. Both give the same bytes.
*/
void refuseWideScatterForTests (bool refuse) noexcept;
