#pragma once

#include "imaging/pixels/KwFloatMap.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

/** The surface a shading lights: the strengths of its reflection, refraction, sheen, specular and
    paper terms, and the pictures and relief they read. A plain record filled by the product that
    lights its paper; the pictures and the relief map are borrowed for the length of a call and
    may be null (the term that needs one is then left out).
*/
struct KwShadingSurface
{
    bool finePaper = false;             ///< the paper texture at full height (1.0) instead of 1.35
    float specularStrength = 0.0f;
    float reflectionStrength = 0.0f;
    float refractionStrength = 0.0f;
    float paperStrength = 0.0f;
    float tileScale = 1.0f;
    float tileOffsetX = 0.0f;
    float tileOffsetY = 0.0f;
    bool tiled = false;                 ///< the paper texture repeats instead of stretching over the picture
    float sheenStrength = 0.0f;
    float reliefWarpStrength = 0.0f;

    const KwFloatMap* reliefMap = nullptr;
    const KwImageRgbaBytes* reflectionPicture = nullptr;
    const KwImageRgbaBytes* sheenPicture = nullptr;
    const KwImageAlphaByte* paperTexture = nullptr;

    float textureScale = 1.0f;
    float specularFactor = 0.0f;
    float shininess = 1.0f;

    /** The paper texture's height at picture pixel (x, y) of a pw x ph picture.

        0 without a paper texture T (tw x th). With a relief map and a non-zero relief warp
        strength the point is first moved by warpPointByRelief. Tiled: u = fmod((x + tile offset
        x) / tile scale / texture scale, tw), v likewise with y and th; otherwise u = tw / pw x x,
        v = th / ph x y. u is limited to 0 .. tw and v to 0 .. th (a position that is not a finite
        number reads 0), T is sampled bilinearly there, and the height is (1.0 with fine paper,
        else 1.35) x 0.03 x sample x paper strength x 0.1.
    */
    float paperHeight (float x, float y, float pw, float ph) const noexcept;
};
