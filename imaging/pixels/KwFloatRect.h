#pragma once

#include <juce_graphics/juce_graphics.h>

/** A rectangle of pixels with inclusive right and bottom edges: a whole w x h picture is
    (0, 0, w - 1, h - 1), so its width is right - left + 1.

    The empty rectangle is (50000, 50000, -50000, -50000); a rectangle of four zeros also counts
    as empty (so the full rectangle of a 1 x 1 picture tests empty).
*/
struct KwFloatRect
{
    float left = 50000.0f;
    float top = 50000.0f;
    float right = -50000.0f;
    float bottom = -50000.0f;

    KwFloatRect() noexcept = default;
    KwFloatRect (float l, float t, float r, float b) noexcept : left (l), top (t), right (r), bottom (b) {}

    /** The empty rectangle (50000, 50000, -50000, -50000). */
    static KwFloatRect empty() noexcept { return {}; }

    /** True for the empty rectangle exactly, or when all four values are 0. */
    bool isEmpty() const noexcept;

    /** False for an empty rectangle; else left <= x <= right and top <= y <= bottom (NaN is outside). */
    bool contains (float x, float y) const noexcept;

    /** Clamps each edge into other (an empty rectangle becomes a copy of other). A rectangle
        wholly outside collapses onto the nearest edge or corner; the result is never inverted.
    */
    void clipTo (const KwFloatRect& other) noexcept;

    /** Becomes a centred fit of this rectangle's aspect inside a box of the target's size at the
        origin, in integer arithmetic on edge differences (no + 1). Unchanged when either span is 0.
    */
    void fitAspectInto (const KwFloatRect& target) noexcept;

    /** Becomes the smallest rectangle of this aspect that covers target, centred on it, in double
        precision on pixel counts. Unchanged when either span is 0.
    */
    void coverAspect (const KwFloatRect& target) noexcept;

    /** Moves every edge outwards by amount (left and top decrease, right and bottom increase).
        An empty rectangle (see isEmpty) stays as it is.
    */
    void expand (float amount) noexcept;

    /** Grows the rectangle to include (x, y): the empty rectangle (50000, 50000, -50000, -50000)
        becomes the point itself; any other, an all-zero one included, takes the min and max.
    */
    void includePoint (float x, float y) noexcept;

    /** x = left, y = top, width = float(int(right - left + 1)), height = float(int(bottom - top + 1)). */
    juce::Rectangle<float> toXYWH() const noexcept;

    /** x = int(left), y = int(top), width = int(right - left + 1), height = int(bottom - top + 1). */
    juce::Rectangle<int> toIntRectangle() const noexcept;

    bool operator== (const KwFloatRect& o) const noexcept { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
    bool operator!= (const KwFloatRect& o) const noexcept { return ! operator== (o); }
};
