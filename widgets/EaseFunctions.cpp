/*
 * Maps elapsed time t, running from 0 to d, onto a value running from b to b + c along one of
 * eighteen curves. applyEasing first passes the index through sanitiseEaseType, so one of its
 * cases is always chosen. The elastic cases share powerOfTwoTimes for their decay, and the bounce
 * cases are all built from bounceOut. No state is kept between calls. Callers must keep d above 0
 * and t within 0 to d, because the circular curves take a square root that is negative beyond that
 * range.
 */
#include "widgets/EaseFunctions.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
    constexpr float halfPi = 1.5707964f;
    constexpr float twoPi = 6.2831855f;
    constexpr float pi = 3.1415927f;

    // Four parabolas of the same steepness. The first reaches b + c at u = 1 / 2.75, since 7.5625
    // is 2.75 squared; each later one is shifted to its own lowest point. At u = 0.54545456 the
    // shifted u is 0, so the value dips to b + 0.75c.
    float bounceOut (float t, float b, float c, float d) noexcept
    {
        float u = t / d;
        if (u < 0.36363637f)
            return c * (7.5625f * u * u) + b;
        if (u < 0.72727275f)
        {
            u -= 0.54545456f;
            return c * (7.5625f * u * u + 0.75f) + b;
        }
        if ((double) u < 0.9090909090909091)
        {
            u -= 0.8181818f;
            return c * (7.5625f * u * u + 0.9375f) + b;
        }
        u -= 0.95454544f;
        return c * (7.5625f * u * u + 0.984375f) + b;
    }

    float powerOfTwoTimes (float c, float exponent) noexcept
    {
        return (float) ((double) c * std::pow (2.0, (double) exponent));
    }
}

int sanitiseEaseType (int easingType) noexcept
{
    // The assertion works only in debug builds; the clamp below also covers release builds, so 18
    // becomes 17 and -3 becomes 0.
    jassert (isValidEaseType (easingType));
    return juce::jlimit (EaseType::first, EaseType::last, easingType);
}

float applyEasing (int easingType, float t, float b, float c, float d) noexcept
{
    switch (sanitiseEaseType (easingType))
    {
        case 0: return c - c * std::cos ((t / d) * halfPi) + b;
        case 1: return c * std::sin ((t / d) * halfPi) + b;
        case 2: return b - (c / 2.0f) * (std::cos (pi * t / d) - 1.0f);
        case 3: { const float u = t / d; return c * u * u + b; }
        case 4: { const float u = t / d; return b - c * u * (u - 2.0f); }
        case 5:
        {
            // The in-out curves run u from 0 to 2 so that each half spans 1. Here both formulas
            // give b + c / 2 at u = 1.
            const float u = t / (d / 2.0f);
            if (u < 1.0f)
                return (c / 2.0f) * u * u + b;
            return b - (c / 2.0f) * ((u - 1.0f) * (u - 3.0f) - 1.0f);
        }
        case 6: { const float u = t / d; return b - c * (std::sqrt (1.0f - u * u) - 1.0f); }
        case 7: { const float u = t / d - 1.0f; return c * std::sqrt (1.0f - u * u) + b; }
        case 8:
        {
            const float u = t / (d / 2.0f);
            if (u < 1.0f)
                return b - (c / 2.0f) * (std::sqrt (1.0f - u * u) - 1.0f);
            const float v = u - 2.0f;
            return (c / 2.0f) * (std::sqrt (1.0f - v * v) + 1.0f) + b;
        }
        // 2.70158 is 1.70158 + 1, so u = 1 gives exactly c. Halfway the bracket is negative and
        // the value lies about 0.088c before b.
        case 9: { const float u = t / d; return c * u * u * (2.70158f * u - 1.70158f) + b; }
        case 10: { const float u = t / d - 1.0f; return c * (u * u * (2.70158f * u + 1.70158f) + 1.0f) + b; }
        case 11:
        {
            const float u = t / (d / 2.0f);
            const float h = c / 2.0f;
            if (u < 1.0f)
                return h * u * u * (3.5949094f * u - 2.5949094f) + b;
            const float v = u - 2.0f;
            return h * (v * v * (3.5949094f * v + 2.5949094f) + 2.0f) + b;
        }
        case 12:
        {
            if (t == 0.0f)
                return b;
            const float u = t / d;
            if (u == 1.0f)
                return b + c;
            const float p = 0.3f * d;
            // A quarter period of shift puts the sine at -1 when v is 0, which lands the curve on
            // b + c.
            const float s = p / 4.0f;
            const float v = u - 1.0f;
            return b - std::sin ((v * d - s) * twoPi / p) * powerOfTwoTimes (c, 10.0f * v);
        }
        case 13:
        {
            if (t == 0.0f)
                return b;
            // The decaying wave still has about c / 2048 left at u = 1, so the end value is
            // returned directly.
            const float u = t / d;
            if (u == 1.0f)
                return b + c;
            const float p = 0.3f * d;
            const float s = p / 4.0f;
            return std::sin ((u * d - s) * twoPi / p) * powerOfTwoTimes (c, -10.0f * u) + c + b;
        }
        case 14:
        {
            if (t == 0.0f)
                return b;
            const float u = t / (d / 2.0f);
            if (u == 2.0f)
                return b + c;
            const float p = 0.45f * d;
            const float s = p / 4.0f;
            const float v = u - 1.0f;
            if (u < 1.0f)
                return b - 0.5f * std::sin ((v * d - s) * twoPi / p) * powerOfTwoTimes (c, 10.0f * v);
            return 0.5f * std::sin ((v * d - s) * twoPi / p) * powerOfTwoTimes (c, -10.0f * v) + c + b;
        }
        // Bounce out played backwards: at t = 0 bounceOut gives c, which leaves b.
        case 15: return c - bounceOut (d - t, 0.0f, c, d) + b;
        case 16: return bounceOut (t, b, c, d);
        case 17:
            if (t < d / 2.0f)
                return (c - bounceOut (d - 2.0f * t, 0.0f, c, d)) * 0.5f + b;
            return bounceOut (2.0f * t - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
        default: break;
    }
    return 0.0f;
}
