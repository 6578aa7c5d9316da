#pragma once

/** The point record of strokes, segments, placements and ellipses: six 32-bit floats.

    x and y are a position in picture pixels (or, where a size is meant, a width and a height).
    The four extra values travel with the point: for pointer input they are pressure,
    orientation, tilt x and tilt y; points built by code carry 1, 0, 0, 0. Nothing but the dab
    stamping (which reads extra0 as the pressure) looks inside them; they are copied and stored.
*/
struct KwStrokePoint
{
    float x = 0.0f;
    float y = 0.0f;
    float extra0 = 1.0f;
    float extra1 = 0.0f;
    float extra2 = 0.0f;
    float extra3 = 0.0f;

    /** The point (0, 0) with extra values 1, 0, 0, 0. */
    constexpr KwStrokePoint() noexcept = default;

    /** The point (x, y) with extra values 1, 0, 0, 0. */
    constexpr KwStrokePoint (float px, float py) noexcept : x (px), y (py) {}

    /** A point with all six values given. */
    constexpr KwStrokePoint (float px, float py, float e0, float e1, float e2, float e3) noexcept
        : x (px), y (py), extra0 (e0), extra1 (e1), extra2 (e2), extra3 (e3) {}

    /** The pressure a pointer gave the point (extra0). */
    constexpr float pressure() const noexcept { return extra0; }

    /** True when all six values are equal (NaN never equals). */
    bool operator== (const KwStrokePoint& o) const noexcept
    {
        return x == o.x && y == o.y && extra0 == o.extra0 && extra1 == o.extra1 && extra2 == o.extra2 && extra3 == o.extra3;
    }

    bool operator!= (const KwStrokePoint& o) const noexcept { return ! operator== (o); }
};
