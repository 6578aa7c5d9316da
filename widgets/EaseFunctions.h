#pragma once

/** The easing curves of the component animator, indexed 0 to 17:

    0 sine in, 1 sine out, 2 sine in-out, 3 quadratic in, 4 quadratic out, 5 quadratic in-out,
    6 circular in, 7 circular out, 8 circular in-out, 9 back in, 10 back out, 11 back in-out,
    12 elastic in, 13 elastic out, 14 elastic in-out, 15 bounce in, 16 bounce out, 17 bounce in-out.

    The kit uses 0 (fades, linked slides), 1 (fade out), 9 (slide-outs) and 10 (slide-ins).
*/
namespace EaseType
{
    constexpr int first = 0;
    constexpr int last = 17;
}

/** True for a curve index 0 to 17. */
constexpr bool isValidEaseType (int easingType) noexcept { return easingType >= EaseType::first && easingType <= EaseType::last; }

/** A curve index made valid: a value outside 0 to 17 is a programmer error (asserted in a debug
    build) and is clamped into range, so an animation never collapses its component to nothing.
*/
int sanitiseEaseType (int easingType) noexcept;

/** The curve's value at elapsed time t for start value b, total change c and duration d
    (single precision, except the elastic curves' powers of two, computed in double precision).
    A curve index outside 0 to 17 is clamped (see sanitiseEaseType).
*/
float applyEasing (int easingType, float t, float b, float c, float d) noexcept;
