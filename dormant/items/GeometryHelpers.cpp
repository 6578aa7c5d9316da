/*
 * Rescales points, thins and resamples polylines, and turns corner points into pixel boxes. The
 * functions keep no state between calls. Resampling first thins the caller's list, and thinning
 * measures gaps with pointDistance, so a change to that distance alters both.
 */
#include "dormant/items/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

void rescalePoint (KwStrokePoint& point, const KwStrokePoint& newSize, const KwStrokePoint& oldSize, int mode) noexcept
{
    const float fx = newSize.x / oldSize.x;
    const float fy = newSize.y / oldSize.y;

    // Testing both ratios first catches an old size of 0 (5 / 0 is infinite, 0 / 0 is NaN) before
    // either coordinate changes, so a point is never half rescaled.
    if (! std::isfinite (fx) || ! std::isfinite (fy))
        return;

    switch (mode)
    {
        case RescaleMode::stretch:
            point.x *= fx;
            point.y *= fy;
            break;

        case RescaleMode::fill:
        {
            const float s = std::max (fx, fy);
            point.x *= s;
            point.y *= s;
            break;
        }

        case RescaleMode::fit:
        {
            const float s = std::min (fx, fy);
            point.x *= s;
            point.y *= s;
            break;
        }

        case RescaleMode::fitCentred:
        {
            const float s = std::min (fx, fy);
            // Half of the leftover space goes on each side. From 100 x 50 to 200 x 200, s = min
            // (2, 4) = 2, so (50, 25) becomes (100 + 0, 50 + 50) and the centre lands on the
            // centre.
            point.x = point.x * s + (newSize.x - oldSize.x * s) / 2.0f;
            point.y = point.y * s + (newSize.y - oldSize.y * s) / 2.0f;
            break;
        }

        default:
            break;
    }
}

void thinPolyline (std::vector<KwStrokePoint>& points, float minimumSpacing)
{
    if (points.size() < 2)
        return;

    std::vector<KwStrokePoint> kept;
    kept.push_back (points.front());

    // Stops one short of the end because the last point is appended without a distance test; the
    // final gap may therefore be shorter than minimumSpacing.
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
        if (pointDistance (points[i], kept.back()) >= minimumSpacing)
            kept.push_back (points[i]);

    kept.push_back (points.back());
    points.swap (kept);
}

std::vector<KwStrokePoint> resamplePolyline (std::vector<KwStrokePoint>& points, float step)
{
    if (points.empty())
        return {};

    if (! (step >= 1.0f) || ! std::isfinite (step))
        step = 1.0f;

    thinPolyline (points, step);

    std::vector<KwStrokePoint> result;
    result.push_back (points.front());
    float ax = points.front().x, ay = points.front().y;
    int emitted = 0;

    // Each pass starts from the last point emitted, not from the previous list point. With step 2
    // and points at x = 0, 5 and 10, the first pass emits 2 and 4, the second 6 and 8, and 10 is
    // appended at the end.
    for (std::size_t i = 1; i < points.size() && emitted < maxResampledPoints; ++i)
    {
        const float dx = points[i].x - ax;
        const float dy = points[i].y - ay;
        // The lower limit of 1 keeps the divisions below defined when a point coincides with the
        // last one emitted; n = 1 then emits nothing.
        const float n = std::max (std::abs (std::sqrt (dx * dx + dy * dy)) / step, 1.0f);
        const float stepX = dx / n, stepY = dy / n;
        const float bx = ax, by = ay;

        for (int k = 1; static_cast<float> (k) < n && emitted < maxResampledPoints; ++k, ++emitted)
        {
            ax = bx + static_cast<float> (k) * stepX;
            ay = by + static_cast<float> (k) * stepY;
            result.emplace_back (ax, ay);
        }
    }

    result.push_back (points.back());
    return result;
}

float normalizeVector (float* v) noexcept
{
    const float length = std::sqrt (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);

    if (length > 0.0f && std::isfinite (length))
        for (int i = 0; i < 3; ++i)
            v[i] /= length;

    return length;
}

KwStrokePoint midpoint (const KwStrokePoint& a, const KwStrokePoint& b) noexcept
{
    return { (a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f };
}

float pointDistance (const KwStrokePoint& a, const KwStrokePoint& b) noexcept
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt (dx * dx + dy * dy);
}

KwFloatRect wholePixelBox (std::initializer_list<KwStrokePoint> corners) noexcept
{
    const auto truncated = [] (float v)
    {
        // Converting NaN or a float outside the int range is undefined, so both are caught first;
        // 2147483520 is the largest float below 2^31.
        return v == v ? static_cast<int> (std::clamp (v, -2147483520.0f, 2147483520.0f)) : 0;
    };

    int left = 50000, top = 50000, right = 0, bottom = 0;

    for (const auto& corner : corners)
    {
        const int x = truncated (corner.x), y = truncated (corner.y);
        left = std::min (left, x);
        top = std::min (top, y);
        right = std::max (right, x);
        bottom = std::max (bottom, y);
    }

    return { static_cast<float> (left), static_cast<float> (top),
             static_cast<float> (right - 1), static_cast<float> (bottom - 1) };
}

KwFloatRect imageRectToView (const KwFloatRect& rect, float zoom, float offsetX, float offsetY) noexcept
{
    return { rect.left * zoom + offsetX, rect.top * zoom + offsetY,
             rect.right * zoom + offsetX, rect.bottom * zoom + offsetY };
}
