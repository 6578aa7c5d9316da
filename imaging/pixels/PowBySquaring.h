#pragma once

/** x raised to the whole power n by repeated squaring (single precision).

    The result starts at x for odd n, else at 1; for each power of two p from 2 while p <= n,
    x is squared and multiplied into the result when n has the bit p set. So n = 0 gives 1;
    a negative n also gives 1 (only whole non-negative powers are supported).
*/
inline float powBySquaring (float x, int n) noexcept
{
    if (n <= 0)
        return 1.0f;

    float result = (n & 1) != 0 ? x : 1.0f;

    // p is 64-bit so that doubling past the top bit of n never overflows.
    for (long long p = 2; p <= n; p <<= 1)
    {
        x *= x;

        if ((n & p) != 0)
            result *= x;
    }

    return result;
}
