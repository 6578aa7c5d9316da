/*
 * Holds stateless key comparisons for sorting, and one step that updates a running figure in
 * place.
 */
#include "imaging/pixels/SmallImageRoutines.h"

#include <cmath>

int compareDoubleKeys (double a, double b) noexcept
{
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

int compareFloatKeysDescending (float a, float b) noexcept
{
    return a > b ? 1 : -1;
}

bool sortsBeforeByPointCountThenKey (std::size_t pointCountA, int keyA, std::size_t pointCountB, int keyB) noexcept
{
    if (pointCountA != pointCountB)
        return pointCountA > pointCountB;

    return keyA < keyB;
}

bool sortsBeforeAscending (int a, int b) noexcept  { return a < b; }
bool sortsBeforeDescending (int a, int b) noexcept { return a > b; }

float applyGrowthStep (RankGrowth& record, float x) noexcept
{
    // Only accumulated changes, so steps compound: with total 2, accumulated 1 and x = 3 the
    // result is 2 x 3 = 6, and the same step again gives 2 x 8 = 16.
    record.accumulated = std::sqrt (x + 1.0f) * (record.total + record.accumulated);
    return record.accumulated;
}
