/*
 * Checks the table of halftone spot functions entry by entry, then the functions themselves.
 * Chosen points pin the value in each zone and on the borders between zones, and a last pass over
 * the table checks that mirroring a point in either axis changes nothing. The table test ties each
 * name to its function, so the two value checks together cover what a caller reaches through the
 * table.
 */
#include "imaging/filters/HalftoneSpots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

TEST (HalftoneSpots, TheTableHoldsTheFiveSpotsInOrderWithTheirSettings)
{
    struct Entry { const char* name; double (*function) (double, double) noexcept; double a, b, c; int flag; };
    const Entry expected[] = {
        { "Round",                     spotRound,        0.22, 0.5, 0.9, 0 },
        { "Line",                      spotLine,         0.15, 0.5, 0.8, 0 },
        { "Diamond",                   spotDiamond,      0.15, 0.5, 0.8, 1 },
        { "PS Square (Euclidean Dot)", spotEuclideanDot, 0.15, 0.5, 0.9, 0 },
        { "PS Diamond",                spotPsDiamond,    0.15, 0.5, 0.9, 0 },
    };
    // Stops the build when the two lengths differ, so the loop below can index both arrays with
    // the same i.
    static_assert (std::size (expected) == numHalftoneSpotFunctions);

    for (int i = 0; i < numHalftoneSpotFunctions; ++i)
    {
        const auto& entry = halftoneSpotFunctions[i];
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ (entry.name, expected[i].name) << i;
        EXPECT_EQ (entry.function, expected[i].function) << entry.name;
        EXPECT_EQ (entry.settingA, expected[i].a) << entry.name;
        EXPECT_EQ (entry.settingB, expected[i].b) << entry.name;
        EXPECT_EQ (entry.settingC, expected[i].c) << entry.name;
        EXPECT_EQ (entry.flag, expected[i].flag) << entry.name;
    }
}

TEST (HalftoneSpots, EachFunctionGivesItsValueInEachOfItsZones)
{
    struct Case { double (*function) (double, double) noexcept; double x, y, expected; const char* what; };
    // Points on a border show which formula owns it. For the PS diamond, a + b = 0.75 still takes
    // 1 - (a^2 + b^2) = 0.4375, where the second formula would give 0.25.
    const Case cases[] = {
        { spotRound, 0.0, 0.0, 1.0, "round: centre" },
        { spotRound, 0.6, 0.8, 0.0, "round: on the unit circle" },
        { spotRound, 1.0, 1.0, -1.0, "round: cell corner" },
        { spotLine, 0.9, -0.25, 0.25, "line: only |y| counts" },
        { spotLine, -0.3, 0.0, 0.0, "line: on the line" },
        { spotDiamond, 0.25, -0.25, 0.125, "diamond: s 0.5, inner zone 2s^2 / 4" },
        { spotDiamond, 0.5, 0.5, 0.5, "diamond: s 1, both zones meet" },
        { spotDiamond, -1.0, 0.5, 0.875, "diamond: s 1.5, outer zone (2s^2 - 4(s-1)^2) / 4" },
        { spotEuclideanDot, 0.3, 0.4, 0.75, "euclidean: a + b 0.7, inner 1 - (a^2 + b^2)" },
        { spotEuclideanDot, 0.5, -0.5, 0.5, "euclidean: a + b exactly 1 stays inner" },
        { spotEuclideanDot, 0.8, 0.6, -0.8, "euclidean: a + b 1.4, outer (a-1)^2 + (b-1)^2 - 1" },
        { spotPsDiamond, 0.75, 0.0, 0.4375, "ps diamond: a + b exactly 0.75, first zone" },
        { spotPsDiamond, 0.5, 0.5, 0.12, "ps diamond: a + b 1, second zone 1 - (0.76 b + a)" },
        { spotPsDiamond, 0.0, -1.0, 0.24, "ps diamond: b weighs 0.76" },
        { spotPsDiamond, 1.0, 0.5, -0.75, "ps diamond: a + b 1.5, third zone" },
    };

    // Inputs such as 0.6 and 0.8 have no exact binary form, hence the small tolerance.
    for (const auto& c : cases)
        EXPECT_NEAR (c.function (c.x, c.y), c.expected, 1e-12) << c.what;

    // Every spot is the same in the four quadrants of its cell.
    for (const auto& entry : halftoneSpotFunctions)
        for (const double x : { 0.1, 0.45, 0.9 })
            for (const double y : { 0.05, 0.6 })
            {
                // The sums x + y run from 0.15 to 1.5, so the mirrored points fall on both sides
                // of the zone borders.
                const double v = entry.function (x, y);
                // Exact equality is meant: the sign has to drop out before any rounding could
                // differ.
                EXPECT_EQ (entry.function (-x, y), v) << entry.name;
                EXPECT_EQ (entry.function (x, -y), v) << entry.name;
                EXPECT_EQ (entry.function (-x, -y), v) << entry.name;
            }
}
