#pragma once

#include "dormant/items/KwShadingSurface.h"
#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/pixels/KwFloatMap.h"
#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

/** Moves a point by the relief under it, away from or towards the map's centre.

    With g the map value at the point (coordinates truncated and limited to the W x H map):
    x' = x - (x - W / 2) / (W / 2) x g x 2.75 x strength, and y' likewise with H; x' is limited to
    0 .. W - 1 and y' to 0 .. H - 1 (a result that is not a finite number becomes 0). An empty map
    leaves the point as it is. The extra values are kept.
*/
KwStrokePoint warpPointByRelief (const KwStrokePoint& point, const KwFloatMap& map, float strength) noexcept;

/** warpPointByRelief with the given centre in place of the map's centre: x' = x - (x - centre
    x) / (W x 0.5) x g x 2.75 x strength, likewise y'.
*/
KwStrokePoint warpPointByReliefAround (const KwStrokePoint& point, const KwStrokePoint& centre,
                                       const KwFloatMap& map, float strength) noexcept;

/** Warps source into target by the relief: every target pixel (x, y) of the rectangle (integer
    rows and columns, inclusive, clipped to the target) becomes the bilinear sample
    (KwImageRgbaBytes::sampleBilinear) of source at warpPointByReliefAround ((x, y), centre, map,
    max(target width, target height) / 1024 x the surface's relief warp strength), limited to
    the target. Pixels outside the rectangle are left alone.

    The map is read at target coordinates limited to the map, so a map of another size than the
    target is safe. Source may be target (it is copied first) or of another size (samples are
    kept inside it).

    Runs in fixed row bands; the bytes do not depend on the band count.
*/
void renderReliefWarp (const KwImageRgbaBytes& source, KwImageRgbaBytes& target, const KwFloatMap& map,
                       const KwShadingSurface& surface, const KwStrokePoint& centre, const KwFloatRect& rect);
