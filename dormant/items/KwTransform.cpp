/*
 * Keeps a rotated rectangle's corners in step with its centre, size and orientation, and maps
 * points between the picture and its unit square. updateCorners places the corners and then
 * derives the map terms from them; mapToUnitSquare reads those terms and quadCoverage builds on
 * it. After a change to the centre, size, orientation or corners the terms are stale until they
 * are computed again. quadPoint goes the other way, from the corners alone.
 */
#include "dormant/items/KwTransform.h"

#include "dormant/items/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** value when it is finite, else 0. */
    float finiteOrZero (double value) noexcept
    {
        // The second test catches doubles too large for a float, such as 1e300.
        return std::isfinite (value) && std::isfinite (static_cast<float> (value)) ? static_cast<float> (value) : 0.0f;
    }
}

KwStrokePoint KwTransform::localToPicture (double u, double v) const noexcept
{
    const double c = std::cos (orientation), s = std::sin (orientation);
    KwStrokePoint p = center;
    // At orientation pi / 2 the offset (10, 0) lands at (cx, cy - 10).
    p.x = static_cast<float> (static_cast<double> (center.x) + u * c + v * s);
    p.y = static_cast<float> (static_cast<double> (center.y) - u * s + v * c);
    return p;
}

void KwTransform::updateCorners() noexcept
{
    const double halfW = static_cast<double> (scale.x) / 2.0;
    const double halfH = static_cast<double> (scale.y) / 2.0;
    // The order matters: computeQuadTerms takes corner0 to corner2 as the width axis and corner0
    // to corner1 as the height side.
    corner0 = localToPicture (-halfW, -halfH);
    corner1 = localToPicture (-halfW, halfH);
    corner2 = localToPicture (halfW, -halfH);
    corner3 = localToPicture (halfW, halfH);
    computeQuadTerms();
}

void KwTransform::rescale (const KwStrokePoint& newSize, const KwStrokePoint& oldSize, int mode) noexcept
{
    rescalePoint (center, newSize, oldSize, mode);
    rescalePoint (scale, newSize, oldSize, mode);
}

void KwTransform::computeQuadTerms() noexcept
{
    computeQuadTerms (corner0, corner1, corner2, corner3);
}

void KwTransform::computeQuadTerms (const KwStrokePoint& p0, const KwStrokePoint& p1,
                                    const KwStrokePoint& p2, const KwStrokePoint& p3) noexcept
{
    // Every term is cleared first, so the early returns below leave zeros and not the terms of an
    // earlier quad.
    mapOrigin = p0;
    mapInverseLength = mapAxisX = mapAxisY = 0.0f;
    mapShear = mapPerspectiveU = mapPerspectiveV = mapInverseHeight = 0.0f;

    const double ex = static_cast<double> (p2.x) - p0.x;
    const double ey = static_cast<double> (p2.y) - p0.y;
    const double len = std::sqrt (ex * ex + ey * ey);

    if (! (len > 0.0) || ! std::isfinite (len))
        return;

    mapInverseLength = finiteOrZero (1.0 / len);
    mapAxisX = finiteOrZero (ex / len);
    mapAxisY = finiteOrZero (ey / len);

    const double len2 = len * len;
    // edgeS is the position along the width axis and edgeT the distance across it, both measured
    // in widths.
    const auto edgeS = [&] (const KwStrokePoint& q) { return ((q.x - static_cast<double> (p0.x)) * ex + (q.y - static_cast<double> (p0.y)) * ey) / len2; };
    const auto edgeT = [&] (const KwStrokePoint& q) { return (ex * (q.y - static_cast<double> (p0.y)) - ey * (q.x - static_cast<double> (p0.x))) / len2; };
    const double s1 = edgeS (p1), t1 = edgeT (p1);
    const double s3 = edgeS (p3), t3 = edgeT (p3);

    mapShear = finiteOrZero (-s1);

    // No height (t1 = 0) or a collapsed far side (m = 0): the terms that divide by them stay 0.
    const double m = t3 / t1;

    // When t1 is 0 the division has already made m infinite or NaN, so this test has to stand
    // before any use of m.
    if (t1 == 0.0 || m == 0.0 || ! std::isfinite (m))
        return;

    // For a 100 x 50 rectangle s1 = 0, t1 = 0.5, s3 = 1 and t3 = 0.5, so m = 1, both perspective
    // terms are 0 and the inverse height is 0.02.
    mapPerspectiveU = finiteOrZero ((s3 - s1 * m - 1.0) / m);
    mapPerspectiveV = finiteOrZero (m - 1.0);
    mapInverseHeight = finiteOrZero (1.0 / (len * t1));
}

void KwTransform::mapToUnitSquare (float& x, float& y) const noexcept
{
    const float dx = x - mapOrigin.x;
    const float dy = y - mapOrigin.y;
    const float v = (mapAxisX * dy - mapAxisY * dx) * mapInverseHeight;
    const float u = v * mapShear + (mapAxisX * dx + mapAxisY * dy) * mapInverseLength;
    // Both divisions use the u and v from before the perspective step. For corners (0, 0), (0,
    // 50), (100, 0) and (50, 50), corner3 has u = 0.5 and v = 1; with perspective u at -0.5 it
    // maps to (1, 1).
    x = u / (v * mapPerspectiveU + 1.0f);
    y = v / (u * mapPerspectiveV + 1.0f);
}

float KwTransform::quadCoverage (float x, float y) const noexcept
{
    float u = x, v = y;
    mapToUnitSquare (u, v);

    const bool inside = u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f;
    const auto outside = [] (float t, float size)
    {
        // The overshoot times the size is a distance in pixels: at width 100, u = 1.005 is half a
        // pixel out and gives coverage 0.5. The size comes from scale, which the four-corner
        // computeQuadTerms does not set.
        if (t < 0.0f) return std::fmin (-t * size, 1.0f);
        if (t > 1.0f) return std::fmin ((t - 1.0f) * size, 1.0f);
        return 0.0f;
    };

    const float c = (1.0f - outside (u, scale.x)) * (1.0f - outside (v, scale.y));

    if (c < 1.0f)
        return c;

    // A NaN coordinate fails every comparison and arrives here with c = 1; inside is false for it,
    // so the coverage is 0.
    return inside ? 1.0f : 0.0f;
}

void KwTransform::quadPoint (float& x, float& y) const noexcept
{
    // x and y are also the outputs, so the inputs are copied before x is overwritten.
    const float u = x, v = y;
    const float lx = corner0.x + (corner1.x - corner0.x) * v;
    const float ly = corner0.y + (corner1.y - corner0.y) * v;
    const float rx = corner2.x + (corner3.x - corner2.x) * v;
    const float ry = corner2.y + (corner3.y - corner2.y) * v;
    x = lx + (rx - lx) * u;
    y = ly + (ry - ly) * u;
}

const KwStrokePoint& KwTransform::cornerOf (int index) const noexcept
{
    switch (index)
    {
        case 1:  return corner1;
        case 2:  return corner2;
        case 3:  return corner3;
        default: return corner0;
    }
}

KwSegment KwTransform::edgeSegment (int index) const noexcept
{
    // The edges run round the outline as 0, 1, 3, 2, each starting where the one before ended;
    // plain corner order would cut across the diagonals.
    switch (index)
    {
        case 1:  return { corner1, corner3 };
        case 2:  return { corner3, corner2 };
        case 3:  return { corner2, corner0 };
        default: return { corner0, corner1 };
    }
}

KwFloatRect KwTransform::boundingBox() const noexcept
{
    return wholePixelBox ({ corner0, corner1, corner2, corner3 });
}
