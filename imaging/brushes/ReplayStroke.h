#pragma once

#include "imaging/brushes/KwBrush.h"
#include "imaging/brushes/KwStroke.h"
#include "imaging/pixels/KwImageAlphaByte.h"

#include <memory>
#include <vector>

/** Replays recorded strokes into a mask, in order.

    Each stroke stamps a dab at every point with a brush of its diameter (size int(diameter),
    softness 0.5, opacity 1): a stroke of style 1 erases (eraseBrushDab with the stroke's opacity
    as the strength), any other paints (paintBrushDab with the level opacity x 255 when the
    opacity is at most 1, else the opacity itself, truncated and limited to 0 .. 255).

    The brush lives in the caller's slot, so a replay on a worker shares nothing with other
    threads: a brush already in the slot is kept while the strokes' brush size matches it and is
    replaced when it differs; the last brush stays in the slot for the next replay. Stamping runs
    in row bands and gives the same bytes with any band count. An empty list changes nothing.

    @param mask      the mask to change in place
    @param strokes   the strokes, oldest first
    @param brush     the caller's brush slot (may start empty)
*/
void replayStroke (KwImageAlphaByte& mask, const std::vector<KwStroke>& strokes, std::unique_ptr<KwBrush>& brush);

/** The paint level of a stroke opacity: opacity x 255 when at most 1, else the opacity, truncated
    and limited to 0 .. 255 (NaN gives 0).
*/
int strokePaintLevel (float opacity) noexcept;

/** The dab size a stroke diameter replays with: int(diameter), limited to 0 .. KwBrush::maxSize
    (NaN gives 0).
*/
int strokeBrushSize (float diameter) noexcept;
