/*
 * Does the geometry of pixel rectangles with inclusive edges: emptiness, hit tests, clipping,
 * aspect fitting, growing and conversion to JUCE rectangles. Float spans become whole numbers
 * through one saturating helper. The empty rectangle is a marker value that several methods test
 * first, because ordinary arithmetic on its edges would destroy it.
 */
#include "imaging/pixels/KwFloatRect.h"

#include <algorithm>

namespace
{
    /** int() of a float, truncating toward zero; NaN gives 0 and values past the int range saturate
        (rectangles can come from files, where any float may stand). */
    int toInt (float v) noexcept
    {
        if (! (v == v)) return 0;
        // Converting a float outside the int range is undefined behaviour, so the limit is the
        // largest float below 2^31.
        if (v >= 2147483520.0f) return 2147483520;
        if (v <= -2147483520.0f) return -2147483520;
        return static_cast<int> (v);
    }
}

bool KwFloatRect::isEmpty() const noexcept
{
    const KwFloatRect e;

    if (left == e.left && top == e.top && right == e.right && bottom == e.bottom)
        return true;

    return left == 0.0f && top == 0.0f && right == 0.0f && bottom == 0.0f;
}

bool KwFloatRect::contains (float x, float y) const noexcept
{
    // Needed for the all-zero rectangle, which would otherwise contain the point (0, 0).
    if (isEmpty())
        return false;

    return left <= x && x <= right && top <= y && y <= bottom;
}

void KwFloatRect::clipTo (const KwFloatRect& other) noexcept
{
    if (isEmpty())
    {
        *this = other;
        return;
    }

    // Each edge is clamped to both sides of other. Clipping 20..30 to 0..9 gives 9 for left and 9
    // for right.
    left   = std::min (std::max (left, other.left), other.right);
    right  = std::max (std::min (right, other.right), other.left);
    top    = std::min (std::max (top, other.top), other.bottom);
    bottom = std::max (std::min (bottom, other.bottom), other.top);
}

void KwFloatRect::fitAspectInto (const KwFloatRect& target) noexcept
{
    const int sw = toInt (right - left);
    const int sh = toInt (bottom - top);
    const int tw = toInt (target.right - target.left);
    const int th = toInt (target.bottom - target.top);

    if (sw == 0 || sh == 0)
        return;

    // 64-bit products: a span times a span may pass 2^31 for hostile rectangles.
    long long w = tw;
    // Multiplying before dividing keeps the precision. A 200 x 100 span in a 100 x 100 target
    // gives h = 50 and the result (0, 25, 100, 75).
    long long h = static_cast<long long> (tw) * sh / sw;

    if (h > th)
    {
        h = th;
        w = static_cast<long long> (th) * sw / sh;
    }

    const long long l = (tw - w) / 2;
    const long long t = (th - h) / 2;

    left = static_cast<float> (l);
    top = static_cast<float> (t);
    right = static_cast<float> (l + w);
    bottom = static_cast<float> (t + h);
}

void KwFloatRect::coverAspect (const KwFloatRect& target) noexcept
{
    const double sw = toInt (right - left + 1.0f);
    const double sh = toInt (bottom - top + 1.0f);
    const double tw = toInt (target.right - target.left + 1.0f);
    const double th = toInt (target.bottom - target.top + 1.0f);

    if (sw == 0.0 || sh == 0.0)
        return;

    const double aspect = sw / sh;
    double w = tw;
    double h = tw / aspect;

    // Fitting the width left the height short, so the height decides instead. A 200 x 100 pixel
    // rectangle over (0, 0, 99, 99) first gets 100 x 50, then 200 x 100, and ends as (-50, 0, 149,
    // 99).
    if (th > h)
    {
        w = aspect * th;
        h = th;
    }

    const double l = target.left - (w - tw) * 0.5;
    const double t = target.top - (h - th) * 0.5;

    left = static_cast<float> (l);
    right = static_cast<float> (l + w - 1.0);
    top = static_cast<float> (t);
    bottom = static_cast<float> (t + h - 1.0);
}

void KwFloatRect::expand (float amount) noexcept
{
    // Shifted marker edges would no longer compare equal to the empty rectangle.
    if (isEmpty())
        return;

    left -= amount;
    top -= amount;
    right += amount;
    bottom += amount;
}

void KwFloatRect::includePoint (float x, float y) noexcept
{
    // Compares with the marker rather than calling isEmpty, because a first point at (0, 0) leaves
    // four zeros. Adding (5, 3) must then give (0, 0, 5, 3), not drop the first point.
    if (*this == empty())
    {
        left = right = x;
        top = bottom = y;
        return;
    }

    left = std::min (left, x);
    right = std::max (right, x);
    top = std::min (top, y);
    bottom = std::max (bottom, y);
}

juce::Rectangle<float> KwFloatRect::toXYWH() const noexcept
{
    return { left, top,
             static_cast<float> (toInt (right - left + 1.0f)),
             static_cast<float> (toInt (bottom - top + 1.0f)) };
}

juce::Rectangle<int> KwFloatRect::toIntRectangle() const noexcept
{
    // The size comes from the float span, not from the truncated edges: left 0.75 and right 10.5
    // give x = 0 and width int(10.75) = 10.
    return { toInt (left), toInt (top),
             toInt (right - left + 1.0f), toInt (bottom - top + 1.0f) };
}
