#pragma once

#include <cstddef>

/** Ordering helpers of the segmentation and ranking code. Each compares the sort keys it is
    given, so it serves any record type that carries them.
*/

/** Three-way comparison of two doubles: -1 when a < b, 1 when a > b, else 0 (also for NaN). */
int compareDoubleKeys (double a, double b) noexcept;

/** Descending order of two floats: 1 when a > b, else -1 (equal keys and NaN give -1). */
int compareFloatKeysDescending (float a, float b) noexcept;

/** True when record A sorts before record B: more points first, then the smaller int key.

    @param pointCountA, pointCountB  the sizes of the two records' point lists
    @param keyA, keyB                the records' int keys, compared when the sizes tie
*/
bool sortsBeforeByPointCountThenKey (std::size_t pointCountA, int keyA, std::size_t pointCountB, int keyB) noexcept;

/** Ascending order of ints: true when a < b. */
bool sortsBeforeAscending (int a, int b) noexcept;

/** Descending order of ints: true when a > b. */
bool sortsBeforeDescending (int a, int b) noexcept;

/** The running figures of one ranked record. */
struct RankGrowth
{
    float total = 0.0f;
    float accumulated = 0.0f;
};

/** One growth step: accumulated becomes sqrt(x + 1) x (total + accumulated).

    @returns the new accumulated value (NaN when x < -1)
*/
float applyGrowthStep (RankGrowth& record, float x) noexcept;
