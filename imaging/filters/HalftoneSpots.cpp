/*
 * Computes threshold values from a position in a halftone cell and lists the functions in a table,
 * so that callers can pick one by index. The functions keep no state and use x and y only by
 * magnitude or square, so each pattern is mirrored across both axes.
 */
#include "imaging/filters/HalftoneSpots.h"

#include <cmath>

double spotRound (double x, double y) noexcept
{
    return 1.0 - (x * x + y * y);
}

double spotLine (double, double y) noexcept
{
    return std::abs (y);
}

double spotDiamond (double x, double y) noexcept
{
    const double s = std::abs (x) + std::abs (y);
    // Both branches give 2 at s = 1, so the curve has no jump; the final factor brings the range
    // to 0 .. 1, reached at the corners.
    const double value = s <= 1.0 ? 2.0 * s * s
                                  : 2.0 * s * s - 4.0 * (s - 1.0) * (s - 1.0);
    return value * 0.25;
}

double spotEuclideanDot (double x, double y) noexcept
{
    const double a = std::abs (x);
    const double b = std::abs (y);

    // Beyond the diamond a + b = 1 distances are measured from the nearest corner, where the value
    // is lowest, -1.
    if (a + b > 1.0)
        return (a - 1.0) * (a - 1.0) + (b - 1.0) * (b - 1.0) - 1.0;

    return 1.0 - (a * a + b * b);
}

double spotPsDiamond (double x, double y) noexcept
{
    const double a = std::abs (x);
    const double b = std::abs (y);

    if (a + b <= 0.75)
        return 1.0 - (a * a + b * b);

    // The 0.76 applies to b only, so swapping x and y changes the result in this zone.
    if (a + b <= 1.23)
        return 1.0 - (0.76 * b + a);

    return (a - 1.0) * (a - 1.0) + (b - 1.0) * (b - 1.0) - 1.0;
}

// The order is the index callers use. Raising the count without adding a row would leave an entry
// with null pointers.
const HalftoneSpotFunction halftoneSpotFunctions[numHalftoneSpotFunctions] =
{
    { "Round",                     spotRound,        0.22, 0.5, 0.9, 0 },
    { "Line",                      spotLine,         0.15, 0.5, 0.8, 0 },
    { "Diamond",                   spotDiamond,      0.15, 0.5, 0.8, 1 },
    { "PS Square (Euclidean Dot)", spotEuclideanDot, 0.15, 0.5, 0.9, 0 },
    { "PS Diamond",                spotPsDiamond,    0.15, 0.5, 0.9, 0 },
};
