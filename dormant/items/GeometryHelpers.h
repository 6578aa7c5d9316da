#pragma once

#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/pixels/KwFloatRect.h"

#include <initializer_list>
#include <vector>

/** Plane geometry shared by the placement tools, the ellipse and brush add-ons and the data
    items. Points are KwStrokePoints; a size is a point whose x and y hold a width and a height.
    Points made here carry the extra values 1, 0, 0, 0.
*/
namespace RescaleMode
{
    constexpr int stretch = 1;      ///< x by the width ratio, y by the height ratio
    constexpr int fill = 2;         ///< both by the larger ratio
    constexpr int fit = 3;          ///< both by the smaller ratio
    constexpr int fitCentred = 4;   ///< by the smaller ratio, centred in the new size
}

/** Rescales the point's x and y in place from oldSize to newSize, with fx = newSize.x /
    oldSize.x and fy = newSize.y / oldSize.y: mode 1 (x fx, y fy), 2 (both x max), 3 (both x min),
    4 (s = min; x s + (newSize.x - oldSize.x s) / 2, likewise y); any other mode leaves the point.
    Nothing changes when a ratio is not finite (an old size of 0).
*/
void rescalePoint (KwStrokePoint& point, const KwStrokePoint& newSize, const KwStrokePoint& oldSize, int mode) noexcept;

/** Keeps the first point, every later point at least minimumSpacing from the last one kept, and
    always the last point (whole records); the list is replaced by the kept points.
*/
void thinPolyline (std::vector<KwStrokePoint>& points, float minimumSpacing);

/** The polyline at an even spacing.

    The list is thinned first (thinPolyline with step, in place). The result starts with the
    first point; for each further point, the distance d from the last point emitted (or the
    start) is cut into n = max(d / step, 1) steps and the points at steps 1, 2, ... below n are
    emitted (the point itself is not); finally the last point of the list is appended (whole
    records at both ends).

    A step below 1 pixel or not finite uses 1 pixel; an empty list gives an empty list. At most
    maxResampledPoints points are emitted between the ends, so no stored stroke can make the
    result grow without bound.
*/
std::vector<KwStrokePoint> resamplePolyline (std::vector<KwStrokePoint>& points, float step);

/** The most points resamplePolyline emits between the first and the last. */
constexpr int maxResampledPoints = 1 << 20;

/** Normalises three floats in place.
    @returns their length before; a zero (or not finite) length leaves them unchanged
*/
float normalizeVector (float* v) noexcept;

/** ((a.x + b.x) / 2, (a.y + b.y) / 2). */
KwStrokePoint midpoint (const KwStrokePoint& a, const KwStrokePoint& b) noexcept;

/** The distance between a and b. */
float pointDistance (const KwStrokePoint& a, const KwStrokePoint& b) noexcept;

/** v x v. */
inline float square (float v) noexcept { return v * v; }

/** The whole-pixel box of some corner points, each coordinate truncated toward zero (NaN as 0):
    left and top the smallest x and y starting from 50000, right and bottom the largest x and y
    starting from 0, minus 1 (the box of placements and ellipses).
*/
KwFloatRect wholePixelBox (std::initializer_list<KwStrokePoint> corners) noexcept;

/** A picture rectangle in canvas view coordinates: each edge times zoom plus the offset of its
    axis (left x zoom + offsetX, top x zoom + offsetY, ...).
*/
KwFloatRect imageRectToView (const KwFloatRect& rect, float zoom, float offsetX, float offsetY) noexcept;
