#pragma once

#include <juce_graphics/juce_graphics.h>

/** The arithmetic of the offset dial (KwOffsetControl), kept apart from the component so it can be
    checked with tables.

    The dial is a circle inside the component; the knob is a square picture of side k whose centre
    the user drags. The circle's radius is R = (dial width - k) / 2, measured against the width also
    for a dial that is not square. Angles are in radians with y pointing down (0 is right, pi / 2 is
    down); distances are fractions of R.
*/
namespace OffsetDialGeometry
{
    /** The knob's side: the picture is stored at twice its shown size, so pictureWidth x 0.5 x
        scale. A knob without a picture (width 0), a negative or a non-finite result gives 0.
    */
    float knobSize (float pictureWidth, float knobScale) noexcept;

    /** The centre of the knob whose top-left corner is (knobX, knobY). */
    juce::Point<float> knobCentre (float knobX, float knobY, float knobSide) noexcept;

    /** R = (dialWidth - knobSide) x 0.5; never below 0 (a knob as wide as the dial leaves no room
        to move, and the knob then sits on the centre).
    */
    float radius (float dialWidth, float knobSide) noexcept;

    /** The dial's centre: (width x 0.5, height x 0.5). */
    juce::Point<float> dialCentre (float dialWidth, float dialHeight) noexcept;

    /** The direction of point seen from centre: atan2 (dy, dx); 0 for the centre itself. */
    float angleOf (juce::Point<float> point, juce::Point<float> centre) noexcept;

    /** The distance of point from centre divided by R; 0 when R is 0. */
    float distanceOf (juce::Point<float> point, juce::Point<float> centre, float r) noexcept;

    /** Where a pressed or dragged pointer puts the knob's centre.

        The centre goes under the pointer; in angle-only mode, or when the pointer lies farther than
        R from the centre, it moves along the line from the centre through the pointer to exactly R
        from the centre. A pointer on the exact centre in angle-only mode gives no direction: the
        knob then keeps previousAngle.
    */
    juce::Point<float> placeKnobCentre (juce::Point<float> pointer, juce::Point<float> centre, float r,
                                        bool angleOnly, float previousAngle) noexcept;

    /** The knob's centre for a stored angle and distance: centre + (cos a, sin a) x R x e, with e = 1
        in angle-only mode, else distance. The direction is normalised; a non-finite angle gives 0.
    */
    juce::Point<float> centreForAngle (juce::Point<float> centre, float r, float angle, float distance,
                                       bool angleOnly) noexcept;

    /** The angle as whole compass degrees: 0 up, 90 right, 180 down, 270 left. The fraction of a
        turn is rounded half up (floor of x + 0.5) and wrapped into 0 to 359; a non-finite angle
        gives 0.
    */
    int degreesOf (float angle) noexcept;

    /** The value bubble's content size: width = textWidth rounded + 18, height = fontHeight x 1.6
        truncated.
    */
    juce::Point<int> bubbleContentSize (float textWidth, float fontHeight) noexcept;
}
