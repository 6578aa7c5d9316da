/*
 * Checks the comparison functions used for sorting and the growth step that carries a running sum
 * from call to call. The comparators are first asked about single pairs, then given to std::sort,
 * which needs a strict order. The growth calls share one record, so each expected value depends on
 * the calls before it.
 */
#include "imaging/pixels/SmallImageRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

TEST (SmallImageRoutines, ThreeWayAndDescendingComparatorsAnswerTheirTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ (compareDoubleKeys (1.0, 2.0), -1);
    EXPECT_EQ (compareDoubleKeys (2.0, 1.0), 1);
    EXPECT_EQ (compareDoubleKeys (-0.0, 0.0), 0);
    // NaN is neither less nor greater than a number, so the three-way answer falls through to 0,
    // the same as for equal keys.
    EXPECT_EQ (compareDoubleKeys (nan, 1.0), 0);
    EXPECT_EQ (compareDoubleKeys (1.0, nan), 0);

    // "Greater first" never answers 0: equal keys and NaN count as "after".
    EXPECT_EQ (compareFloatKeysDescending (3.0f, 2.0f), 1);
    EXPECT_EQ (compareFloatKeysDescending (2.0f, 3.0f), -1);
    EXPECT_EQ (compareFloatKeysDescending (2.0f, 2.0f), -1);
    EXPECT_EQ (compareFloatKeysDescending (std::nanf (""), 2.0f), -1);

    EXPECT_TRUE (sortsBeforeAscending (-3, 2));
    // Equal values must answer false both ways round, otherwise std::sort would have undefined
    // behaviour.
    EXPECT_FALSE (sortsBeforeAscending (2, 2));
    EXPECT_TRUE (sortsBeforeDescending (2, -3));
    EXPECT_FALSE (sortsBeforeDescending (2, 2));
}

TEST (SmallImageRoutines, RecordsSortByPointCountDescendingThenKeyAscending)
{
    struct Record { std::size_t points; int key; };
    // Holds ties in the point count, which the key must settle, and one record twice.
    std::vector<Record> records { { 2, 7 }, { 5, 3 }, { 2, 1 }, { 0, -4 }, { 5, 1 }, { 2, 7 } };
    std::sort (records.begin(), records.end(), [] (const Record& a, const Record& b)
               { return sortsBeforeByPointCountThenKey (a.points, a.key, b.points, b.key); });

    const std::vector<std::pair<std::size_t, int>> expected { { 5, 1 }, { 5, 3 }, { 2, 1 }, { 2, 7 }, { 2, 7 }, { 0, -4 } };
    ASSERT_EQ (records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ (records[i].points, expected[i].first) << i;
        EXPECT_EQ (records[i].key, expected[i].second) << i;
    }

    // A strict order: a record never sorts before itself or its equal.
    EXPECT_FALSE (sortsBeforeByPointCountThenKey (2, 7, 2, 7));

    std::vector<int> values { 4, -1, 9, 0, 4 };
    std::sort (values.begin(), values.end(), sortsBeforeDescending);
    EXPECT_EQ (values, (std::vector<int> { 9, 4, 4, 0, -1 }));
    std::sort (values.begin(), values.end(), sortsBeforeAscending);
    EXPECT_EQ (values, (std::vector<int> { -1, 0, 4, 4, 9 }));
}

TEST (SmallImageRoutines, TheGrowthStepMultipliesTheRunningSumAndKeepsIt)
{
    RankGrowth record;
    record.total = 3.0f;
    record.accumulated = 1.0f;

    EXPECT_FLOAT_EQ (applyGrowthStep (record, 3.0f), 8.0f);    // sqrt(4) x (3 + 1)
    EXPECT_FLOAT_EQ (record.accumulated, 8.0f);
    EXPECT_FLOAT_EQ (applyGrowthStep (record, 0.0f), 11.0f);   // 1 x (3 + 8)
    // The sum is 11 by now: sqrt(1.21) x (3 + 11) = 1.1 x 14.
    EXPECT_FLOAT_EQ (applyGrowthStep (record, 0.21f), 1.1f * 14.0f);
    EXPECT_FLOAT_EQ (record.total, 3.0f);
    // sqrt(1 - 1) is 0, which wipes the running sum as well.
    EXPECT_EQ (applyGrowthStep (record, -1.0f), 0.0f);
    EXPECT_EQ (record.accumulated, 0.0f);
    // Below -1 the root has a negative argument, and the NaN is passed on to the caller.
    EXPECT_TRUE (std::isnan (applyGrowthStep (record, -2.0f)));
}
