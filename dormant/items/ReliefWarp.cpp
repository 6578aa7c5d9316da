/*
 * Shifts points along the line to a centre by an amount read from a height map, and warps whole
 * pictures that way. Both point functions and renderReliefWarp share one helper, warp, and differ
 * in the centre and strength they pass. The picture version works backwards: each target pixel
 * asks where it comes from and samples the source there, so no target pixel in the rectangle is
 * left unfilled.
 */
#include "dormant/items/ReliefWarp.h"

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/RectCoords.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** v limited to 0 .. top; NaN gives 0. */
    inline float limitTo (float v, float top) noexcept
    {
        return v > 0.0f ? std::min (v, top) : 0.0f;
    }

    inline int limitIndex (float v, int size) noexcept
    {
        // Points beyond the map read its border value.
        return std::clamp (RectCoords::truncToInt (v), 0, size - 1);
    }

    /** The warp of (x, y) about (cx, cy) with the map's half sizes as divisors. */
    inline KwStrokePoint warp (const KwStrokePoint& point, float cx, float cy, const KwFloatMap& map, float strength) noexcept
    {
        if (! map.isValid())
            return point;

        const int w = map.getWidth(), h = map.getHeight();
        const float g = map.getRowPointer (limitIndex (point.y, h))[limitIndex (point.x, w)];
        const float halfW = static_cast<float> (w) / 2.0f, halfH = static_cast<float> (h) / 2.0f;

        KwStrokePoint moved = point;
        // The shift is 0 at the centre and grows linearly outwards; positive g pulls towards the
        // centre, negative g pushes away. With w = 200, cx = 100, x = 150, g = 0.1 and strength 1
        // it is 0.5 x 0.1 x 2.75, so x becomes 149.8625.
        moved.x = limitTo (point.x - (point.x - cx) / halfW * g * 2.75f * strength, static_cast<float> (w - 1));
        moved.y = limitTo (point.y - (point.y - cy) / halfH * g * 2.75f * strength, static_cast<float> (h - 1));
        return moved;
    }
}

KwStrokePoint warpPointByRelief (const KwStrokePoint& point, const KwFloatMap& map, float strength) noexcept
{
    return warp (point, static_cast<float> (map.getWidth()) / 2.0f, static_cast<float> (map.getHeight()) / 2.0f, map, strength);
}

KwStrokePoint warpPointByReliefAround (const KwStrokePoint& point, const KwStrokePoint& centre,
                                       const KwFloatMap& map, float strength) noexcept
{
    return warp (point, centre.x, centre.y, map, strength);
}

void renderReliefWarp (const KwImageRgbaBytes& source, KwImageRgbaBytes& target, const KwFloatMap& map,
                       const KwShadingSurface& surface, const KwStrokePoint& centre, const KwFloatRect& rect)
{
    if (! source.isValid() || ! target.isValid() || ! map.isValid())
        return;

    const int tw = target.getWidth(), th = target.getHeight();
    int left = 0, top = 0, right = 0, bottom = 0;

    if (! RectCoords::insidePicture (rect, tw, th, left, top, right, bottom))
        return;

    // Warping a picture onto itself would read pixels the other bands have already moved.
    KwRef<KwImageRgbaBytes> copy;

    if (&source == &target)
    {
        copy = source.createCopy();

        // Without the copy nothing is drawn and the target stays as it was.
        if (copy == nullptr)
            return;
    }

    const KwImageRgbaBytes& from = copy != nullptr ? *copy : source;
    // The shift is in pixels for a given share of the half size, so it is scaled with the target:
    // a longer side of 2048 doubles it.
    const float strength = static_cast<float> (std::max (tw, th)) / 1024.0f * surface.reliefWarpStrength;
    const float lastX = static_cast<float> (tw - 1), lastY = static_cast<float> (th - 1);

    // bottom is inclusive, hence the + 1. Each band writes only its own rows of the target.
    ParallelRows::run (bottom - top + 1, [&] (int, int firstRow, int endRow)
    {
        for (int y = top + firstRow; y < top + endRow; ++y)
        {
            auto* row = target.getRowPointer (y);

            for (int x = left; x <= right; ++x)
            {
                const auto q = warp ({ static_cast<float> (x), static_cast<float> (y) }, centre.x, centre.y, map, strength);
                // warp limits its result to the map, which may be larger than the target, so the
                // position is limited again here.
                PixelColour::store (row + x * 4, from.sampleBilinear (limitTo (q.x, lastX), limitTo (q.y, lastY)));
            }
        }
    });
}
