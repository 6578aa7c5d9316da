#pragma once

/** Halftone spot functions: each maps a position (x, y) inside a halftone cell, both in
    -1 to 1, to the threshold that decides the dot's growth order.
*/
double spotRound (double x, double y) noexcept;          ///< 1 - (x² + y²)
double spotLine (double x, double y) noexcept;           ///< abs(y)
double spotDiamond (double x, double y) noexcept;        ///< s = |x| + |y|; (s <= 1 ? 2s² : 2s² - 4(s - 1)²) x 0.25
double spotEuclideanDot (double x, double y) noexcept;   ///< a + b > 1 ? (a - 1)² + (b - 1)² - 1 : 1 - (a² + b²)
double spotPsDiamond (double x, double y) noexcept;      ///< three zones split at a + b = 0.75 and 1.23

/** One entry of the halftone table: a display name, its spot function and the three
    doubles and the int of settings that the halftone tools read with it.
*/
struct HalftoneSpotFunction
{
    const char* name;
    double (*function) (double x, double y) noexcept;
    double settingA;
    double settingB;
    double settingC;
    int flag;
};

/** The number of entries in halftoneSpotFunctions. */
constexpr int numHalftoneSpotFunctions = 5;

/** The fixed table, in this order: "Round", "Line", "Diamond", "PS Square (Euclidean Dot)",
    "PS Diamond". Read-only, safe to read from any thread.
*/
extern const HalftoneSpotFunction halftoneSpotFunctions[numHalftoneSpotFunctions];
