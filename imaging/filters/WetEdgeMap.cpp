/*
 * Chains a median, an edge detector, a gain, a contrast curve and a blur over two masks of equal
 * size. Each stage leaves its result in output, which is copied wherever the next stage reads from
 * a separate mask.
 */
#include "imaging/filters/WetEdgeMap.h"

#include "imaging/filters/Blur.h"
#include "imaging/filters/BrightnessContrast.h"
#include "imaging/filters/MedianFilter.h"
#include "imaging/filters/SobelEdge.h"

#include <algorithm>
#include <cstring>

bool buildWetEdgeMap (KwImageAlphaByte& grey, KwImageAlphaByte& output, float strength, float detail, float scale)
{
    const int width = grey.getWidth(), height = grey.getHeight();

    if (! grey.isValid() || ! output.isValid() || output.getWidth() != width || output.getHeight() != height)
        return false;

    // A very thin work copy (a picture of extreme aspect ratio) cannot hold the median's window.
    const float wantedRadius = (detail * 9.0f + 3.0f) * scale;
    // A window of 2 x radius + 1 must fit the shorter side: 11 pixels allow 5. Capping before the
    // cast keeps huge radii in int range; a negative or NaN radius becomes 0.
    const int fitRadius = (std::min (width, height) - 1) / 2;
    const int radius = wantedRadius >= 0.0f ? static_cast<int> (std::min (wantedRadius, static_cast<float> (fitRadius))) : 0;

    if (! medianFilterMask (grey, output, radius))
        return false;

    std::memcpy (grey.getData(), output.getData(), output.getByteCount());

    if (! sobelEdgeMagnitude (grey, output))
        return false;

    output.scaleNonZero (strength * 5.0f);
    applyBrightnessContrast (output, output, 0.0f, std::min (strength * 0.1f + 0.85f, 1.0f));

    auto scratch = output.createCopy();

    if (! scratch)
        return false;

    return blurMaskFractional (*scratch, output, 1.75f * scale);
}
