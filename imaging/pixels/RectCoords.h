#pragma once

#include "imaging/pixels/KwFloatRect.h"

#include <algorithm>
#include <cmath>

/** Safe conversions of rectangle coordinates to pixel indices.

    Rectangles reach the pixel operations as floats; a stray huge or NaN value must not turn into
    undefined behaviour when it is truncated to an int. Values are limited to +-2^29 first (so differences of two still fit an int), which
    is far outside any picture the buffers accept.
*/
namespace RectCoords
{
    constexpr float limit = 536870912.0f;

    /** int(v), truncated toward zero, with v limited to +-2^29 and NaN read as 0. */
    inline int truncToInt (float v) noexcept
    {
        if (! (v == v))
            return 0;

        return static_cast<int> (v < -limit ? -limit : (v > limit ? limit : v));
    }

    /** The largest integer not above v, limited like truncToInt: the last column a walk that goes
        "while the column is at most v" visits.
    */
    inline int floorToInt (float v) noexcept
    {
        return truncToInt (std::floor (v));
    }

    /** True when all four edges are finite numbers. */
    inline bool isFinite (const KwFloatRect& r) noexcept
    {
        return std::isfinite (r.left) && std::isfinite (r.top) && std::isfinite (r.right) && std::isfinite (r.bottom);
    }

    /** The pixels of r (edges truncated, both ends included) that lie inside a width x height
        picture, as inclusive columns and rows; false when none do.
    */
    inline bool insidePicture (const KwFloatRect& r, int width, int height,
                               int& left, int& top, int& right, int& bottom) noexcept
    {
        left = std::max (truncToInt (r.left), 0);
        top = std::max (truncToInt (r.top), 0);
        right = std::min (truncToInt (r.right), width - 1);
        bottom = std::min (truncToInt (r.bottom), height - 1);
        return left <= right && top <= bottom;
    }
}
