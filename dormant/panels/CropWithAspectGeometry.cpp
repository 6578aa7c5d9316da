/*
 * Does the arithmetic of the crop frame without keeping any state: it places the picture in the
 * view, fits and drags the frame, and converts it to fractions and to picture pixels. Rectangles
 * are in view coordinates until cropFractions() makes them independent of the view;
 * pixelRectangle() then scales those fractions to the picture. Only drag() changes an argument,
 * the last pointer position.
 */
#include "dormant/panels/CropWithAspectGeometry.h"

namespace CropWithAspect
{
namespace
{
    // The distance between two edges in whole units, at least 1 so that cropFractions() never
    // divides by zero: 20 to 380 gives 360, and 10 to 20.6 gives 10.
    float spanOf (float low, float high)
    {
        const int span = (int) (high - low + 1.0f) - 1;
        return span > 0 ? (float) span : 1.0f;
    }
}

float aspectOf (int referenceWidth, int referenceHeight)
{
    if (referenceWidth <= 0 || referenceHeight <= 0)
        return 1.0f;
    return (float) referenceWidth / (float) referenceHeight;
}

juce::Point<float> constrainToAspect (float aspect, float w, float h)
{
    // The longer side of the ratio is kept and the other derived from it, its input being unused:
    // 360 x 180 at ratio 1 becomes 180 x 180.
    if (aspect > 1.0f)
        return { w, w / aspect };
    return { aspect * h, h };
}

KwFloatRect layoutPicture (int pw, int ph, int W, int H)
{
    if (pw <= 0 || ph <= 0 || W <= 0 || H <= 0)
        return KwFloatRect (0.0f, 0.0f, 0.0f, 0.0f);

    const float s = juce::jmin ((float) W / (float) pw, (float) H / (float) ph);
    const float fw = (float) (int) ((float) pw * s), fh = (float) (int) ((float) ph * s);
    const float a = (float) pw / (float) ph;
    // The margins have the picture's own ratio, so taking them off keeps its shape. A 1000 x 500
    // picture in a 400 x 290 view scales to 400 x 200, loses 40 and 20, and lies from (20, 55) to
    // (380, 235).
    const float mx = a < 1.0f ? 10.0f * a : 10.0f;
    const float my = a < 1.0f ? 10.0f : 10.0f / a;

    float w = fw - 4.0f * mx, h = fh - 4.0f * my;
    // A tiny picture would vanish under the margins, so it takes 85% of the fitted size instead.
    if (w <= 0.0f || h <= 0.0f)
    {
        w = 0.85f * fw;
        h = 0.85f * fh;
    }

    const float left = (float) (int) (((float) W - w) / 2.0f), top = (float) (int) (((float) H - h) / 2.0f);
    return KwFloatRect (left, top, (float) (int) (left + w), (float) (int) (top + h));
}

KwFloatRect cropFractions (const KwFloatRect& image, const KwFloatRect& crop)
{
    const float cw = spanOf (image.left, image.right), ch = spanOf (image.top, image.bottom);
    // Right and bottom are measured back from the far edge, so a frame covering the picture gives
    // exactly 1. In a picture from 20 to 380, a frame from 110 to 290 gives 0.25 and 0.75.
    return KwFloatRect ((crop.left - image.left) / cw, (crop.top - image.top) / ch,
                        1.0f - (image.right - crop.right) / cw, 1.0f - (image.bottom - crop.bottom) / ch);
}

KwFloatRect cropFromFractions (const KwFloatRect& image, const KwFloatRect& f)
{
    const float cw = spanOf (image.left, image.right), ch = spanOf (image.top, image.bottom);
    return KwFloatRect ((float) (int) (cw * f.left + image.left), (float) (int) (ch * f.top + image.top),
                        (float) (int) (cw * f.right + image.left), (float) (int) (ch * f.bottom + image.top));
}

KwFloatRect centreToAspect (const KwFloatRect& crop, float aspect)
{
    const auto size = constrainToAspect (aspect, crop.right - crop.left, crop.bottom - crop.top);
    const float cx = (crop.left + crop.right) / 2.0f, cy = (crop.top + crop.bottom) / 2.0f;
    return KwFloatRect (cx - size.x / 2.0f, cy - size.y / 2.0f, cx + size.x / 2.0f, cy + size.y / 2.0f);
}

DragMode hitTest (const KwFloatRect& crop, float x, float y)
{
    const float right = (float) (int) (crop.right - crop.left + 1.0f) + crop.left - 1.0f;
    const float bottom = (float) (int) (crop.bottom - crop.top + 1.0f) + crop.top - 1.0f;
    const juce::Point<float> p (x, y);
    const juce::Point<float> corners[] = { { crop.left, crop.top }, { right, crop.top }, { crop.left, bottom }, { right, bottom } };
    const DragMode modes[] = { topLeft, topRight, bottomLeft, bottomRight };

    // Corners are tried before the inside, so a press near one resizes even when it lies within
    // the frame.
    for (int i = 0; i < 4; ++i)
        if (p.getDistanceFrom (corners[i]) <= handleSize)
            return modes[i];

    return crop.contains (x, y) ? move : none;
}

KwFloatRect drag (DragMode mode, const KwFloatRect& image, const KwFloatRect& crop, float aspect,
                  juce::Point<float>& last, float x, float y)
{
    const float ir = (float) (int) image.right, ib = (float) (int) image.bottom;
    const auto limit = [] (float v, float low, float high) { return juce::jmax (low, juce::jmin (high, v)); };
    // The pointer is held handleSize away from the fixed edge before the ratio is applied; if the
    // bounds cross, the low one wins, as jmax comes last.
    const float xLeft = limit (x, image.left, juce::jmin (ir, crop.right - handleSize));
    const float xRight = limit (x, juce::jmax (image.left, crop.left + handleSize), ir);
    const float yTop = limit (y, image.top, juce::jmin (ib, crop.bottom - handleSize));
    const float yBottom = limit (y, juce::jmax (image.top, crop.top + handleSize), ib);

    KwFloatRect r = crop;
    switch (mode)
    {
        case topLeft:
        {
            const auto s = constrainToAspect (aspect, crop.right - xLeft, crop.bottom - yTop);
            r.left = crop.right - s.x; r.top = crop.bottom - s.y;
            break;
        }
        case topRight:
        {
            const auto s = constrainToAspect (aspect, xRight - crop.left, crop.bottom - yTop);
            r.right = crop.left + s.x; r.top = crop.bottom - s.y;
            break;
        }
        case bottomLeft:
        {
            const auto s = constrainToAspect (aspect, crop.right - xLeft, yBottom - crop.top);
            r.left = crop.right - s.x; r.bottom = crop.top + s.y;
            break;
        }
        case bottomRight:
        {
            const auto s = constrainToAspect (aspect, xRight - crop.left, yBottom - crop.top);
            r.right = crop.left + s.x; r.bottom = crop.top + s.y;
            break;
        }
        case move:
        {
            const float cx = limit (x, image.left, ir), cy = limit (y, image.top, ib);
            // The offset is the motion negated, hence the subtraction below. With the picture from
            // 20 to 380, the frame from 110 to 290 and a pointer going from 200 to 400, dx is
            // -180, limited to -90, and the frame stops at 200 to 380.
            float dx = last.x - cx, dy = last.y - cy;
            dx = juce::jmin (dx, crop.left - image.left);
            dx = juce::jmax (dx, crop.right - ir);
            dy = juce::jmin (dy, crop.top - image.top);
            dy = juce::jmax (dy, crop.bottom - ib);
            r = KwFloatRect (crop.left - dx, crop.top - dy, crop.right - dx, crop.bottom - dy);
            break;
        }
        case none:
        default:
            return crop;
    }

    last = { limit (x, image.left, ir), limit (y, image.top, ib) };
    return r;
}

juce::Rectangle<int> pixelRectangle (const KwFloatRect& f, int pw, int ph)
{
    if (pw <= 0 || ph <= 0)
        return {};

    // Right and bottom are the last pixels included, and neither can fall below left or top, so
    // the result is at least 1 x 1. Fractions 0.25 to 0.75 of 1000 give 250 to 750, a width of
    // 501.
    const int left = juce::jlimit (0, pw - 1, (int) (f.left * (float) pw));
    const int top = juce::jlimit (0, ph - 1, (int) (f.top * (float) ph));
    const int right = juce::jlimit (left, pw - 1, (int) (f.right * (float) pw));
    const int bottom = juce::jlimit (top, ph - 1, (int) (f.bottom * (float) ph));
    return { left, top, right - left + 1, bottom - top + 1 };
}
}
