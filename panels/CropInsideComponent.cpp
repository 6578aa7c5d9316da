/*
 * Fits a picture into the component once, then lets the user drag a frame over it, held in
 * component pixels and converted to or from fractions of the picture on request. computeImageArea
 * comes first, because the fractions, the fixed ratios and the drag limits are all measured
 * against the area it sets. A press picks the drag mode; each drag step turns the pointer position
 * into new frame edges, passes corner drags through constrainSize and repaints just the region
 * that changed. Painting reads the area, the frame and the prepared display picture without
 * altering them.
 */
#include "panels/CropInsideComponent.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "panels/CropController.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float handleRadius = 20.0f;     // a press this close to a corner grabs it
    constexpr float minimumSide = 20.0f;      // a dragged side stops this far from the opposite one
    constexpr int repaintMargin = 45;         // handles and lines reach this far beyond the frame
    constexpr float frameExtent = 0.79999995f; // 0.9f - 0.1f: fixed-ratio frames fill 80 percent

    /** lo when v < lo, else hi when v > hi, else v; lo wins when the two cross. */
    float clampTo (float v, float lo, float hi) noexcept
    {
        // The lower limit is applied last, which is what lets it win: clampTo (50, 20, 10) gives
        // 20. The corner limits in mouseDrag can cross this way when the frame is narrow and close
        // to an edge of the area.
        return std::max (lo, std::min (v, hi));
    }

    float distance (float x0, float y0, float x1, float y1) noexcept
    {
        return std::hypot (x1 - x0, y1 - y0);
    }
}

CropInsideComponent::CropInsideComponent() = default;

CropInsideComponent::~CropInsideComponent()
{
    deleteOwnedChildren();
}

juce::Point<float>& CropInsideComponent::lastMousePosition() noexcept
{
    // Created on the first call and returned by reference, so mouseDown and mouseDrag can assign
    // to it. A move measures its step from this value, so a press has to store a position before
    // the first drag.
    static juce::Point<float> position;
    return position;
}

//==============================================================================
void CropInsideComponent::setCropFractions (const KwFloatRect& r)
{
    if (imageArea.isEmpty())
        computeImageArea();

    // The span is the distance between the first and last pixel, one less than the width, so
    // fraction 1 lands on the last pixel. With left 20 and width 161 the span is 160, and fraction
    // 0.25 gives 60.
    const float spanX = (float) (widthOf (imageArea) - 1);
    const float spanY = (float) (heightOf (imageArea) - 1);

    cropRect = KwFloatRect (imageArea.left + spanX * r.left, imageArea.top + spanY * r.top,
                            imageArea.left + spanX * r.right, imageArea.top + spanY * r.bottom);
    repaint();
}

KwFloatRect CropInsideComponent::getCropFractions() const
{
    const float spanX = (float) (widthOf (imageArea) - 1);
    const float spanY = (float) (heightOf (imageArea) - 1);
    KwFloatRect r (0.0f, 0.0f, 1.0f, 1.0f);

    // A one-pixel area has no span to divide by: the frame covers it whole on that axis.
    if (spanX > 0.0f)
    {
        r.left = (cropRect.left - imageArea.left) / spanX;
        // Measured back from the far edge, so a frame touching that edge reads exactly 1. With a
        // last pixel at 180, a span of 160 and a frame edge at 140, the result is 1 - 40 / 160 =
        // 0.75.
        r.right = 1.0f - (inclusiveRight (imageArea) - cropRect.right) / spanX;
    }

    if (spanY > 0.0f)
    {
        r.top = (cropRect.top - imageArea.top) / spanY;
        r.bottom = 1.0f - (inclusiveBottom (imageArea) - cropRect.bottom) / spanY;
    }

    return r;
}

void CropInsideComponent::setAspectMode (int mode)
{
    // Stored before anything else because aspectRatio below reads it. Mode 0 then returns with the
    // frame left where it was.
    aspectMode = mode;

    if (mode == 0)
        return;

    const int areaHeight = heightOf (imageArea);

    if (areaHeight <= 0 || widthOf (imageArea) <= 0)
        return;

    const float areaRatio = (float) widthOf (imageArea) / (float) areaHeight;
    // Compares the wanted ratio with the area's. Below 1 the frame is relatively narrower, so
    // height takes the full 80 percent and width shrinks; otherwise width takes it and height
    // shrinks. For a square in a 200 by 100 area r is 0.5, so the frame runs from 0.3 to 0.7
    // across and 0.1 to 0.9 down, about 80 pixels each way.
    const float r = aspectRatio() / areaRatio;
    KwFloatRect fractions (0.1f, 0.1f, 0.9f, 0.9f);

    if (r < 1.0f)
    {
        const float half = r * frameExtent * 0.5f;
        fractions.left = 0.5f - half;
        fractions.right = 0.5f + half;
    }
    else
    {
        const float half = (frameExtent / r) * 0.5f;
        fractions.top = 0.5f - half;
        fractions.bottom = 0.5f + half;
    }

    setCropFractions (fractions);
}

float CropInsideComponent::aspectRatio() const
{
    switch (aspectMode)
    {
        case 0:
        {
            const int h = heightOf (imageArea);
            return h > 0 ? (float) widthOf (imageArea) / (float) h : 1.0f;
        }
        case 2:  return 0.6666667f;
        case 3:  return 1.5f;
        case 4:  return 0.75f;
        case 5:  return 1.25f;
        case 6:  return 1.777777f;
        default: return 1.0f;
    }
}

juce::Point<float> CropInsideComponent::constrainSize (juce::Point<float> size) const
{
    if (aspectMode == 0)
        return size;

    const float q = aspectRatio();

    // Shortens whichever side is too long for the ratio. At 1.5, a size of 300 by 100 becomes 150
    // by 100, while 120 by 100 becomes 120 by 80.
    if (size.x > size.y * q)
        size.x = size.y * q;
    else
        size.y = size.x / q;

    return size;
}

float CropInsideComponent::heightFractionFor (float widthFraction) const
{
    if (aspectMode == 0)
        return widthFraction;

    const int h = heightOf (imageArea);
    const float areaRatio = h > 0 ? (float) widthOf (imageArea) / (float) h : 1.0f;
    // Fractions of width and height cover different pixel lengths, so the area's own ratio has to
    // be divided out. For a square in a 200 by 100 area, width 0.4 gives 0.4 / 0.5 = 0.8, which is
    // 80 pixels on both sides.
    return widthFraction / (aspectRatio() / areaRatio);
}

//==============================================================================
void CropInsideComponent::computeImageArea()
{
    // An area that is already set is kept, so a later change of size or picture does not move it
    // or reset the frame.
    if (! imageArea.isEmpty())
        return;

    const KwImageRgbaBytes* source = owner != nullptr ? owner->getPicture() : nullptr;

    if (source == nullptr || ! source->isValid())
        return;

    const int pw = source->getWidth();
    const int ph = source->getHeight();
    const int W = getWidth();
    const int H = getHeight();

    if (W <= 0 || H <= 0)
        return;

    // The smaller scale is the one at which both sides fit: 400 by 200 in a 200 by 200 component
    // gives 0.5.
    const float f = std::min ((float) W / (float) pw, (float) H / (float) ph);
    const float a = (float) pw / (float) ph;
    // The longer side gets a margin of 10 and the shorter one a margin reduced by the ratio, so
    // trimming keeps the picture's shape. At a ratio of 2 the margins are 10 and 5.
    const float mx = a < 1.0f ? 10.0f * a : 10.0f;
    const float my = a < 1.0f ? 10.0f : 10.0f / a;
    // Truncation can reach 0 for very thin pictures, so each side keeps at least one pixel: 1000
    // by 1 at scale 0.1 becomes 100 by 1.
    const int fittedW = std::max (1, (int) ((float) pw * f));
    const int fittedH = std::max (1, (int) ((float) ph * f));

    auto fitted = [&]
    {
        KwFloatRect r (0.0f, 0.0f, (float) (pw - 1), (float) (ph - 1));
        r.fitAspectInto (KwFloatRect (0.0f, 0.0f, (float) (fittedW - 1), (float) (fittedH - 1)));

        // A picture one pixel wide or high has no span to fit by: fit its pixel counts instead.
        if (widthOf (r) > fittedW || heightOf (r) > fittedH)
            r = KwFloatRect (0.0f, 0.0f, (float) (fittedW - 1), (float) (fittedH - 1));

        return r;
    };

    KwFloatRect R = fitted();
    R.left += mx;
    R.top += my;
    R.right -= mx;
    R.bottom -= my;

    const int rw = widthOf (R);
    const int rh = heightOf (R);
    KwFloatRect area;
    // The margin counts twice on each side, once in the trimmed rectangle and once here. A fitted
    // 200 by 100 in a 200 by 200 component trims to 180 by 90, then the area starts at 20, 60 and
    // ends at 179, 139, which is 160 by 80 and still centred.
    area.left = (float) ((W - rw) / 2) + mx;
    area.top = (float) ((H - rh) / 2) + my;
    area.right = area.left + (float) rw - 1.0f - 2.0f * mx;
    area.bottom = area.top + (float) rh - 1.0f - 2.0f * my;

    // In a small component the margins can use up the whole picture and make the edges cross. A
    // fitted 30 by 30 trims to 10 by 10, and taking off 20 more leaves nothing. The untrimmed fit
    // is then scaled to 85 percent and centred without margins.
    if (area.right < area.left || area.bottom < area.top)
    {
        R = fitted();
        R.left *= 0.85f;
        R.top *= 0.85f;
        R.right *= 0.85f;
        R.bottom *= 0.85f;
        const int w = std::max (1, widthOf (R));
        const int h = std::max (1, heightOf (R));
        area.left = (float) ((W - w) / 2);
        area.top = (float) ((H - h) / 2);
        area.right = area.left + (float) w - 1.0f;
        area.bottom = area.top + (float) h - 1.0f;
    }

    // Whole pixels, with the edges as the frame uses them (right = left + width - 1): a fractional
    // margin would otherwise leave the area's edges off the frame's by part of a pixel, and the
    // whole picture would not read back as fractions 0 and 1.
    const int areaW = std::max (1, widthOf (area));
    const int areaH = std::max (1, heightOf (area));
    // The pixel counts were taken from the unrounded edges, so flooring the origin shifts the area
    // without changing its size.
    area.left = std::floor (area.left);
    area.top = std::floor (area.top);
    area.right = area.left + (float) (areaW - 1);
    area.bottom = area.top + (float) (areaH - 1);
    imageArea = area;
    // The frame starts out covering the whole picture.
    cropRect = area;

    const auto picture = toSoftwareImage (*source, true);

    // Prepared once at one and a half times the area's size, so repaints during a drag scale this
    // image and not the full source. A 160 by 80 area gets a 240 by 120 picture.
    if (picture.isValid())
        displayPicture = picture.rescaled (std::max (1, (int) ((float) widthOf (area) * 1.5f)),
                                           std::max (1, (int) ((float) heightOf (area) * 1.5f)),
                                           juce::Graphics::highResamplingQuality);
}

//==============================================================================
void CropInsideComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    lastMousePosition() = p;

    const float l = cropRect.left, t = cropRect.top;
    const float r = inclusiveRight (cropRect), b = inclusiveBottom (cropRect);

    // Corners are tested before the inside, since their grab circles overlap it. On a tiny frame
    // several circles can contain the pointer and the first match wins: the centre of a 20 by 20
    // frame is about 14 from each corner, so it grabs the top left. The mode stays set after
    // release, until the next press.
    if (distance (p.x, p.y, l, t) <= handleRadius)       dragMode = topLeft;
    else if (distance (p.x, p.y, r, t) <= handleRadius)  dragMode = topRight;
    else if (distance (p.x, p.y, l, b) <= handleRadius)  dragMode = bottomLeft;
    else if (distance (p.x, p.y, r, b) <= handleRadius)  dragMode = bottomRight;
    else if (p.x >= l && p.x <= r && p.y >= t && p.y <= b) dragMode = move;
    else                                                  dragMode = none;

    repaint();
}

void CropInsideComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == none || imageArea.isEmpty())
        return;

    const float areaRight = inclusiveRight (imageArea);
    const float areaBottom = inclusiveBottom (imageArea);
    const float X = clampTo (e.position.x, imageArea.left, areaRight);
    const float Y = clampTo (e.position.y, imageArea.top, areaBottom);
    const KwFloatRect before = cropRect;
    auto& crop = cropRect;

    // These four read the frame when called, so each case works out its size before changing any
    // edge. With the right edge at 300, a pointer at 290 gives a left edge of 280.
    const auto newLeft   = [&] { return clampTo (X, imageArea.left, std::min (areaRight, crop.right - minimumSide)); };
    const auto newTop    = [&] { return clampTo (Y, imageArea.top, std::min (areaBottom, crop.bottom - minimumSide)); };
    const auto newRight  = [&] { return clampTo (X, std::max (imageArea.left, crop.left + minimumSide), areaRight); };
    const auto newBottom = [&] { return clampTo (Y, std::max (imageArea.top, crop.top + minimumSide), areaBottom); };

    switch (dragMode)
    {
        case topLeft:
        {
            // The grabbed corner goes to the pointer itself, without keeping the offset of the
            // press. Rebuilding it from the opposite corner keeps that corner fixed when the ratio
            // shortens a side.
            const auto size = constrainSize ({ crop.right - newLeft(), crop.bottom - newTop() });
            crop.left = crop.right - size.x;
            crop.top = crop.bottom - size.y;
            break;
        }
        case topRight:
        {
            const auto size = constrainSize ({ newRight() - crop.left, crop.bottom - newTop() });
            crop.right = crop.left + size.x;
            crop.top = crop.bottom - size.y;
            break;
        }
        case bottomLeft:
        {
            const auto size = constrainSize ({ crop.right - newLeft(), newBottom() - crop.top });
            crop.left = crop.right - size.x;
            crop.bottom = crop.top + size.y;
            break;
        }
        case bottomRight:
        {
            const auto size = constrainSize ({ newRight() - crop.left, newBottom() - crop.top });
            crop.right = crop.left + size.x;
            crop.bottom = crop.top + size.y;
            break;
        }
        case move:
        {
            float dx = X - lastMousePosition().x;
            float dy = Y - lastMousePosition().y;
            // Limits the step, not the edges, so the frame keeps its size when it meets a border.
            // With the frame's left at 30 and the area's at 20, a step of -25 becomes -10.
            dx = clampTo (dx, imageArea.left - crop.left, areaRight - inclusiveRight (crop));
            dy = clampTo (dy, imageArea.top - crop.top, areaBottom - inclusiveBottom (crop));
            crop.left += dx;
            crop.right += dx;
            crop.top += dy;
            crop.bottom += dy;
            break;
        }
        default:
            break;
    }

    // Stores the clamped position, so travel outside the area is not counted when the pointer
    // comes back.
    lastMousePosition() = { X, Y };
    repaintAround (before, cropRect, dragMode);
}

void CropInsideComponent::repaintAround (const KwFloatRect& before, const KwFloatRect& after, int mode)
{
    const auto span = [] (float a, float b, float c, float d)
    {
        const float lo = std::min ({ a, b, c, d });
        const float hi = std::max ({ a, b, c, d });
        // Rounds outward and adds one because the end of a juce::Range is exclusive. Edges at
        // 100.4 and 300.2 give 55 to 347.
        return juce::Range<int> ((int) std::floor (lo) - repaintMargin, (int) std::ceil (hi) + repaintMargin + 1);
    };

    const auto across = span (before.left, before.right, after.left, after.right);
    const auto down = span (before.top, before.bottom, after.top, after.bottom);

    if (mode == move)
    {
        repaint (across.getStart(), down.getStart(), across.getLength(), down.getLength());
        return;
    }

    // A corner moves one vertical and one horizontal edge: repaint a band along each.
    const bool leftEdge = mode == topLeft || mode == bottomLeft;
    const bool topEdge = mode == topLeft || mode == topRight;
    const auto xs = leftEdge ? span (before.left, after.left, before.left, after.left)
                             : span (before.right, after.right, before.right, after.right);
    const auto ys = topEdge ? span (before.top, after.top, before.top, after.top)
                            : span (before.bottom, after.bottom, before.bottom, after.bottom);

    // The first band is as tall as the old and new frames together and follows the moved vertical
    // edge; the second does the same along the horizontal edge. The middle of a large frame looks
    // the same before and after, so it is left out.
    repaint (xs.getStart(), down.getStart(), xs.getLength(), down.getLength());
    repaint (across.getStart(), ys.getStart(), across.getLength(), ys.getLength());
}

//==============================================================================
void CropInsideComponent::paint (juce::Graphics& g)
{
    if (imageArea.isEmpty() || ! displayPicture.isValid())
        return;

    const auto area = imageArea.toXYWH();
    const int sw = displayPicture.getWidth();
    const int sh = displayPicture.getHeight();

    const auto drawPicture = [&] (float opacity)
    {
        // JUCE draws images with the current opacity, so it is set for each drawing and the second
        // one does not inherit the wash's transparency.
        g.setOpacity (opacity);
        g.drawImage (displayPicture, (int) area.getX(), (int) area.getY(), (int) area.getWidth(), (int) area.getHeight(),
                     0, 0, sw, sh);
    };

    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    drawPicture (1.0f);

    // The alpha works out at 160 * 0.6 = 96 of 255, so the picture outside the frame stays visible
    // but darker.
    g.setColour (juce::Colour ((juce::uint8) 15, (juce::uint8) 15, (juce::uint8) 15, (juce::uint8) 160).withMultipliedAlpha (0.6f));
    g.fillRect (area);

    const float l = cropRect.left, t = cropRect.top;
    const float r = inclusiveRight (cropRect), b = inclusiveBottom (cropRect);

    {
        // Restores the clip before the outline and handles are drawn, as both reach beyond the
        // frame.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (cropRect.toIntRectangle());
        drawPicture (1.0f);
    }

    // Opaque white also brings the opacity back to full for the handle pictures; the restored
    // state still holds the wash colour.
    g.setColour (juce::Colours::white);
    g.drawLine (l, t, r, t, 3.0f);
    g.drawLine (r, t, r, b, 3.0f);
    g.drawLine (r, b, l, b, 3.0f);
    g.drawLine (l, b, l, t, 3.0f);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto handle = [&] (const char* name, float x, float y)
    {
        const auto picture = getInterfaceImage (name);

        // A handle without a valid picture is not drawn, but its corner can still be grabbed,
        // since mouseDown tests distances alone.
        if (picture.isValid())
            g.drawImage (picture, juce::Rectangle<float> (x - 10.0f, y - 10.0f, 20.0f, 20.0f));
    };

    handle ("crop-circle-l.r", l, t);
    handle ("crop-circle-l.l", r, t);
    handle ("crop-circle-u.r", l, b);
    handle ("crop-circle-u.l", r, b);
}
