#pragma once

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/RenderRandom.h"

#include <functional>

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

/** The settings of a paint-area mask (see buildPaintAreaMask). */
struct PaintAreaMaskParams
{
    float wetEdgeDetail = 0.0f;     ///< 0 .. 1
    float wetEdgeStrength = 0.0f;   ///< 0 .. 1
    float paintAreaSize = 0.0f;     ///< 0 .. 1 (1 gives the smallest paint areas)
    float renderScale = 1.0f;       ///< the render's scale
    bool fitToWorkBox = true;       ///< true for every preview and full-size render
};

/** The size of buildPaintAreaMask's work copy, and the scale C of its window. */
struct PaintAreaWorkSize
{
    int width = 0, height = 0;
    float scale = 0.0f;     ///< the work copy's longer side / the box side
};

/** The work copy a pw x ph picture is painted on (step 1 of buildPaintAreaMask): the picture
    scaled by (the fitted width + 1) / pw, at least 1 x 1; a picture whose copy would then pass
    twice the box on its longer side (one more than about 1,500 times higher than wide) is
    scaled by (the box + 1) / its longer side instead, as one lying on its side is, so the
    filter's work follows the picture's pixels whatever its shape.
    @param fitToWorkBox  as buildPaintAreaMask's (false: the picture's width is the box)
    @returns 0 x 0 when a side is not positive
*/
PaintAreaWorkSize paintAreaWorkSize (int pw, int ph, bool fitToWorkBox);

/** buildPaintAreaMask on a copy of source changed by colourStep, with the painted result written
    into painted (resized to the source's size when it differs) and the source left as it is.

    The bytes are those of copying source into painted, running colourStep on it and calling
    buildPaintAreaMask, without the full-size copy: colourStep must change each pixel on its own
    (a colour change, never reading neighbours), and it runs only on the source pixels that step 1
    reads. An empty colourStep changes nothing.

    @returns false, with no mask, when a picture or the brush is empty, memory runs out or the
             colour step fails; painted is then undefined
*/
bool buildPaintAreaMask (const KwImageRgbaBytes& source, const std::function<bool (KwImageRgbaBytes&)>& colourStep,
                         KwImageRgbaBytes& painted, KwRef<KwImageAlphaByte>& wetEdgeMask, const KwImageAlphaByte& brush,
                         const PaintAreaMaskParams& params, RenderRandom& random);
