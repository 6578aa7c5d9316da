/*
 * Checks that random draws stay in the range from 0 to just below 1 and that whole-number powers
 * come out exactly. The limiting step is tested directly with edge values first, because random
 * draws would hardly ever hit them.
 */
#include "imaging/pixels/PowBySquaring.h"
#include "imaging/pixels/RandomUnit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

TEST (RandomUnit, DrawsStayBelowOne)
{
    // The limit lies below even the largest float under 1, so both inputs come down to it.
    EXPECT_EQ (limitToUnitFloat (1.0f), 0.9999999f);
    EXPECT_EQ (limitToUnitFloat (std::nextafter (1.0f, 0.0f)), 0.9999999f);
    EXPECT_LT (limitToUnitFloat (std::nextafter (1.0f, 0.0f)), 1.0f);
    EXPECT_EQ (limitToUnitFloat (0.25f), 0.25f);
    EXPECT_EQ (limitToUnitFloat (-0.5f), 0.0f);
    EXPECT_EQ (limitToUnitFloat (std::numeric_limits<float>::quiet_NaN()), 0.0f);

    float lowest = 1.0f, highest = 0.0f;

    for (int i = 0; i < 20000; ++i)
    {
        const float r = randomUnitFloat();
        ASSERT_GE (r, 0.0f);
        ASSERT_LE (r, 0.9999999f);
        lowest = std::min (lowest, r);
        highest = std::max (highest, r);
    }

    // Drawn from a real generator, not a constant.
    EXPECT_LT (lowest, 0.01f);
    // With 20000 even draws, missing the top or bottom hundredth is practically impossible.
    EXPECT_GT (highest, 0.99f);
}

TEST (PowBySquaring, WholePowers)
{
    struct Case { float x; int n; float expected; };
    // A negative exponent gives 1, not a reciprocal: 7 to the -3 is expected as 1. INT_MAX is odd,
    // so -1 keeps its sign.
    const Case cases[] = {
        { 2.0f, 0, 1.0f }, { 2.0f, 1, 2.0f }, { 2.0f, 2, 4.0f }, { 2.0f, 10, 1024.0f }, { 3.0f, 5, 243.0f },
        { -2.0f, 3, -8.0f }, { -2.0f, 4, 16.0f }, { 0.5f, 3, 0.125f }, { 0.0f, 0, 1.0f }, { 7.0f, -3, 1.0f },
        { 1.0f, INT_MAX, 1.0f }, { -1.0f, INT_MAX, -1.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (powBySquaring (c.x, c.n), c.expected) << c.x << "^" << c.n;
}
