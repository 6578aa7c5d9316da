#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/RenderRandom.h"

/** Paints a picture with the paint-area filter and makes its wet-edge mask.

    The work happens on a work copy whose longer side is about 1501 pixels (when fitToWorkBox is
    set, else the picture's width is the box), so previews and full-size renders show the same
    structure:
      1. the picture is resampled bilinearly into the work copy (at least 1 x 1) and flattened onto
         opaque grey 127;
      2. the paint-area filter runs with the window ((1 - paintAreaSize) x 10 + 9) x C, where
         C = the work copy's longer side / the box side (19 pixels at size 0, 9 at size 1);
      3. the wet-edge mask is built from the work copy's grey with strength
         wetEdgeStrength x 0.45 + 0.1 and detail (1 - wetEdgeDetail) x 0.9 + 0.1, resized
         bilinearly to the picture's size and scattered by (1 - paintAreaSize) x renderScale;
      4. the work copy is resampled back into the picture, which comes out fully opaque.

    Runs on a render thread; the filter and the scatter use the shared row-band pool.

    @param picture          the picture to paint, changed in place
    @param wetEdgeMask      receives the new mask (the picture's size)
    @param brush            the brush whose footprint shapes the filter window
    @param wetEdgeDetail    0 .. 1
    @param wetEdgeStrength  0 .. 1
    @param paintAreaSize    0 .. 1 (1 gives the smallest paint areas)
    @param renderScale      the render's scale (the preview scale, about 1.5 for a 1501 picture)
    @param ignored          not used
    @param fitToWorkBox     true for every preview and full-size render
    @param random           the render's generator, used by the scatter
    @returns false, with the picture unchanged and no mask, when the picture or the brush is
             empty or memory runs out
*/
bool buildPaintAreaMask (KwImageRgbaBytes& picture, KwRef<KwImageAlphaByte>& wetEdgeMask, const KwImageAlphaByte& brush,
                         float wetEdgeDetail, float wetEdgeStrength, float paintAreaSize, float renderScale,
                         float ignored, bool fitToWorkBox, RenderRandom& random);
