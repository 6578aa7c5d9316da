/*
 * Converts between pointer positions, knob centres, angles and compass degrees, keeping no state
 * between calls. The knob's side determines the radius, and placeKnobCentre uses that radius to
 * limit a drag. angleOf and distanceOf turn the resulting centre into two stored values, from
 * which centreForAngle rebuilds it.
 */
#include "dormant/panels/widgets/OffsetDialGeometry.h"

#include <cmath>

namespace OffsetDialGeometry
{
    float knobSize (float pictureWidth, float knobScale) noexcept
    {
        const float k = pictureWidth * 0.5f * knobScale;
        return std::isfinite (k) && k > 0.0f ? k : 0.0f;
    }

    juce::Point<float> knobCentre (float knobX, float knobY, float knobSide) noexcept
    {
        return { knobX + knobSide / 2.0f, knobY + knobSide / 2.0f };
    }

    float radius (float dialWidth, float knobSide) noexcept
    {
        // A dial 100 wide with a knob of 30 gives 35.
        const float r = (dialWidth - knobSide) * 0.5f;
        return std::isfinite (r) && r > 0.0f ? r : 0.0f;
    }

    juce::Point<float> dialCentre (float dialWidth, float dialHeight) noexcept
    {
        return { dialWidth * 0.5f, dialHeight * 0.5f };
    }

    float angleOf (juce::Point<float> point, juce::Point<float> centre) noexcept
    {
        const float dx = point.x - centre.x, dy = point.y - centre.y;
        // atan2 of two zeros depends on their signs and can give pi, so the centre is handled
        // separately.
        return dx == 0.0f && dy == 0.0f ? 0.0f : std::atan2 (dy, dx);
    }

    float distanceOf (juce::Point<float> point, juce::Point<float> centre, float r) noexcept
    {
        return r > 0.0f ? point.getDistanceFrom (centre) / r : 0.0f;
    }

    juce::Point<float> placeKnobCentre (juce::Point<float> pointer, juce::Point<float> centre, float r,
                                        bool angleOnly, float previousAngle) noexcept
    {
        const auto offset = pointer - centre;
        const float length = offset.getDistanceFromOrigin();
        if (! angleOnly && length <= r)
            return pointer;
        // With centre (50, 50), R 35 and pointer (120, 50), the length 70 scales the offset by a
        // half and gives (85, 50). A zero or non-finite length has no usable direction and falls
        // through to the previous angle.
        if (length > 0.0f && std::isfinite (length))
            return centre + offset * (r / length);
        return centreForAngle (centre, r, previousAngle, 1.0f, true);
    }

    juce::Point<float> centreForAngle (juce::Point<float> centre, float r, float angle, float distance,
                                       bool angleOnly) noexcept
    {
        if (! std::isfinite (angle))
            angle = 0.0f;
        const float e = angleOnly ? 1.0f : distance;
        const float c = std::cos (angle), s = std::sin (angle);
        const float n = std::sqrt (c * c + s * s);
        return { centre.x + c / n * r * e, centre.y + s / n * r * e };
    }

    int degreesOf (float angle) noexcept
    {
        if (! std::isfinite (angle))
            return 0;
        // The added quarter turn moves zero from right to up: angle 0 becomes 0.25 turns, hence
        // 90.
        const double turns = ((double) angle + juce::MathConstants<double>::halfPi) / juce::MathConstants<double>::twoPi;
        const int g = (int) std::floor (turns * 360.0 + 0.5);
        // % keeps the sign in C++, so -90 needs the added 360 to become 270, while 360 itself
        // wraps to 0.
        return ((g % 360) + 360) % 360;
    }

    juce::Point<int> bubbleContentSize (float textWidth, float fontHeight) noexcept
    {
        return { juce::roundToInt (textWidth) + 18, (int) (fontHeight * 1.6f) };
    }
}
