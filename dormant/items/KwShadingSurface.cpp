/*
 * Finds the paper height under a picture pixel by converting the point to texture coordinates,
 * after an optional relief warp, and scaling the texture sample there.
 */
#include "dormant/items/KwShadingSurface.h"

#include "dormant/items/ReliefWarp.h"
#include "imaging/filters/Resample.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** v limited to 0 .. top; a value that is not a finite number gives 0. */
    inline float limitTo (float v, float top) noexcept
    {
        return std::isfinite (v) ? std::clamp (v, 0.0f, top) : 0.0f;
    }
}

float KwShadingSurface::paperHeight (float x, float y, float pw, float ph) const noexcept
{
    if (paperTexture == nullptr || ! paperTexture->isValid())
        return 0.0f;

    // The warp works in picture coordinates, so it has to come before the conversion to texture
    // coordinates.
    if (reliefWarpStrength != 0.0f && reliefMap != nullptr)
    {
        const auto warped = warpPointByRelief ({ x, y }, *reliefMap, reliefWarpStrength);
        x = warped.x;
        y = warped.y;
    }

    const float tw = static_cast<float> (paperTexture->getWidth());
    const float th = static_cast<float> (paperTexture->getHeight());
    float u, v;

    if (tiled)
    {
        // With scales 1, no offset and tw 256, x = 300 wraps to 44. A scale of 0 gives a
        // non-finite result, which limitTo turns into 0.
        u = std::fmod ((x + tileOffsetX) / tileScale / textureScale, tw);
        v = std::fmod ((y + tileOffsetY) / tileScale / textureScale, th);
    }
    else
    {
        u = tw / pw * x;
        v = th / ph * y;
    }

    const auto s = sample (*paperTexture, limitTo (u, tw), limitTo (v, th), ResampleType::bilinear);
    // A sample of 200 at paper strength 1 gives 0.81, or 0.6 with fine paper.
    return (finePaper ? 1.0f : 1.35f) * 0.03f * static_cast<float> (s) * paperStrength * 0.1f;
}
