/*
 * Stamps brush dabs into the callback's mask along the pointer's path, asks for the touched
 * rectangles to be rendered and draws the brush cursor. Press, drag and release share currentPoint
 * and strokeBounds: BrushSpacing decides where dabs fall and calls back into stampDab and
 * renderNow. The setters replace the brush and drop the prepared stamp with it, then viewChanged
 * builds a cursor for the new settings and the current zoom. Cursor positions are view pixels,
 * while dabs and stroke bounds are mask pixels.
 */
#include "dormant/tools/KwBrushTool.h"

#include "dormant/tools/BrushCursor.h"
#include "dormant/tools/BrushSpacing.h"
#include "layers/LayerCallback.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    /** A brush size the brush can take: the diameter truncated, 0 for one that is not finite. */
    int brushSizeOf (float diameter) noexcept
    {
        if (! std::isfinite (diameter) || diameter <= 0.0f)
            return 0;

        // Limited before the cast, since converting a float beyond the int range is undefined. A
        // diameter of 40.7 gives 40.
        return (int) std::min (diameter, (float) KwBrush::maxSize);
    }
}

KwBrushTool::KwBrushTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                          const juce::Image& down, bool eraseTool)
    : KwTool (name, normal, over, down),
      strokeBounds (BrushSpacing::emptyBounds()),
      erase (eraseTool)
{
    // The brush exists from here on, which lets the other methods use it without a null check.
    rebuildBrush();
}

KwBrushTool::~KwBrushTool() = default;

void KwBrushTool::rebuildBrush()
{
    // The stamp goes before the brush whose dab it was made from. stampedDab must be cleared too:
    // a new dab could get the old one's address and pass for unchanged.
    stamp.reset();
    stampedDab = nullptr;
    brush = std::make_unique<KwBrush> (brushSizeOf (diameter), softness, opacity);
    brush->buildDab();
}

int KwBrushTool::getDabWidth() const noexcept
{
    auto* dab = brush->getDab();
    // Without a dab the width counts as 1, so spacing and rectangles still have a size to work
    // with.
    return dab != nullptr ? dab->getWidth() : 1;
}

void KwBrushTool::setBrushSize (float newDiameter)
{
    const float oldDiameter = diameter;
    diameter = newDiameter;
    rebuildBrush();

    auto* canvas = getCanvas();

    if (canvas == nullptr)
        return;

    if (isActive())
        viewChanged();

    if (hasLastMousePoint())
    {
        // The larger of the two sizes covers both the cursor to wipe and the one to draw. Going
        // from 40 to 60 at zoom 2 gives (30 + 1) x 2 = 62 view pixels around the pointer.
        const float r = (std::max (oldDiameter, newDiameter) * 0.5f + 1.0f) * canvas->getZoom();

        // The range test also turns away NaN and keeps the casts below within int.
        if (r >= 0.0f && r < 1.0e8f)
            canvas->repaintViewArea ({ (int) (lastMousePoint.x - r), (int) (lastMousePoint.y - r), (int) (2.0f * r), (int) (2.0f * r) });
    }
}

void KwBrushTool::setBrushOpacity (float newOpacity)
{
    opacity = newOpacity;
    rebuildBrush();

    // The dab cursor picture is made with the opacity, so it has to be built again.
    if (isActive() && getCanvas() != nullptr)
        viewChanged();
}

void KwBrushTool::setBrushSoftness (float newSoftness)
{
    softness = newSoftness;
    rebuildBrush();

    // Softness shapes both cursors: it narrows the ring and changes the dab picture.
    if (isActive() && getCanvas() != nullptr)
        viewChanged();
}

//==============================================================================
int KwBrushTool::pointerCount() const
{
    auto* canvas = getCanvas();
    return canvas != nullptr ? canvas->getPointerCount() : 0;
}

KwStrokePoint KwBrushTool::toPicturePoint (juce::Point<int> viewPoint) const
{
    auto* canvas = getCanvas();
    // The canvas is not tested here, so callers must have one. View x 150 at zoom 2 with offset 50
    // gives 75 - 25 = 50.
    const float zoom = canvas->getZoom();
    return { (float) viewPoint.x / zoom - canvas->getOffsetX() / zoom,
             (float) viewPoint.y / zoom - canvas->getOffsetY() / zoom };
}

KwStrokePoint KwBrushTool::mappedPoint (const PointerRecord& e) const
{
    const auto p = toPicturePoint (e.getPosition());
    return callback != nullptr ? callback->mapPoint (p) : p;
}

// The event's pressure scales the level or strength, while the point's own pressure is handed to
// the stamp separately.
bool KwBrushTool::stampDab (const KwStrokePoint& p, float pressure)
{
    auto* mask = callback != nullptr ? callback->getMask() : nullptr;

    if (mask == nullptr)
        return false;

    // The stamp as paintBrushDab and eraseBrushDab make it, kept from dab to dab: its amounts
    // are worked out again only when the level, strength or pressure changes.
    const auto* dab = brush->dabForScale (1.0f);

    // True only tells that there is a mask; it does not promise that a pixel changed.
    if (dab == nullptr || ! mask->isValid())
        return true;

    if (stamp == nullptr || stampedDab != dab)
    {
        stamp = std::make_unique<DabStamp> (*dab);
        stampedDab = dab;
    }

    bool prepared = false;

    if (erase)
    {
        // Erasing takes a strength instead of a byte level: opacity 0.5 at pressure 1 gives 0.175.
        prepared = stamp->prepareErase (opacity * 0.35f * pressure, p.pressure());
    }
    else
    {
        // Opacity 0.5 at pressure 1 gives 127.5, which becomes byte 127.
        float level = opacity * 255.0f * pressure;

        if (level <= 1.0f)
            level *= 255.0f;

        // Negative and non-finite levels become 0, and the cap keeps the cast within int.
        const int byte = std::isfinite (level) && level >= 0.0f ? ((int) std::min (level, 65535.0f) & 0xff) : 0;
        prepared = stamp->preparePaint (byte, p.pressure());
    }

    int left = 0, top = 0;

    // placeAt fills left and top, so the stamp may run only after it has succeeded.
    if (prepared && stamp->placeAt (p, left, top))
        stamp->stamp (*mask, left, top, 0, std::numeric_limits<int>::max());

    return true;
}

void KwBrushTool::renderNow (const KwFloatRect& rect)
{
    if (auto* owner = getController())
        owner->renderRegionNow (rect, false);
}

//==============================================================================
void KwBrushTool::canvasMouseDown (const PointerRecord& e)
{
    pressed = true;
    dabPlacedWhileDragging = false;

    auto* canvas = getCanvas();

    if (canvas == nullptr)
        return;

    const int pointers = pointerCount();

    if (pointers == 1 && ! twoFingerGesture)
    {
        if (scaleWithView)
        {
            // Diameter 40 at zoom 2 becomes 20 mask pixels; the stored diameter stays 40. Whole
            // sizes are compared, so presses at an unchanged zoom keep the brush and its prepared
            // stamp.
            const float size = diameter / canvas->getZoom();

            if (std::isfinite (size) && (int) brush->getSize() != brushSizeOf (size))
            {
                stamp.reset();
                stampedDab = nullptr;
                brush = std::make_unique<KwBrush> (brushSizeOf (size), softness, opacity * e.pressure);
                brush->buildDab();
            }
        }

        currentPoint = mappedPoint (e);
        strokeBounds = BrushSpacing::emptyBounds();
        // The dab width is read after the possible rebuild above, so it belongs to the brush being
        // stamped.
        BrushSpacing::stampSingle ({ currentPoint, strokeBounds, getDabWidth(), 1 }, currentPoint,
                                   [&] (const KwStrokePoint& p) { return stampDab (p, e.pressure); },
                                   [this] (const KwFloatRect& r) { renderNow (r); });
    }
    else if (pointers == 2)
    {
        // The dab from the first pointer's press is already in the mask and stays there.
        twoFingerGesture = true;
        KwTool::canvasMouseDown (e);
    }
}

void KwBrushTool::canvasMouseDrag (const PointerRecord& e)
{
    auto* canvas = getCanvas();

    if (canvas == nullptr)
        return;

    const int pointers = pointerCount();

    if (pointers == 2)
    {
        KwTool::canvasMouseDrag (e);
        return;
    }

    if (pointers != 1 || twoFingerGesture)
        return;

    moveCursorTo (e.getPosition().toFloat());

    // The cursor follows the raw pointer, but the dabs go to the mapped point.
    const auto target = mappedPoint (e);
    const int width = getDabWidth();
    const float spacing = BrushSpacing::usableSpacing (callback != nullptr ? callback->getDabSpacing ((float) width) : -1.0f, width);

    if (BrushSpacing::stampTowards ({ currentPoint, strokeBounds, width, 1 }, target, spacing,
                                    [&] (const KwStrokePoint& p) { return stampDab (p, e.pressure); },
                                    [this] (const KwFloatRect& r) { renderNow (r); }))
        dabPlacedWhileDragging = true;
}

void KwBrushTool::canvasMouseUp (const PointerRecord& e)
{
    pressed = false;

    if (getCanvas() == nullptr)
        return;

    // The released pointer is still counted while its release is handled.
    const int remaining = std::max (0, pointerCount() - 1);

    if (remaining == 0 && ! twoFingerGesture)
    {
        // A plain click therefore stamps at the press and again at the release.
        if (! dabPlacedWhileDragging)
            BrushSpacing::stampSingle ({ currentPoint, strokeBounds, getDabWidth(), 1 }, mappedPoint (e),
                                       [&] (const KwStrokePoint& p) { return stampDab (p, e.pressure); },
                                       [this] (const KwFloatRect& r) { renderNow (r); });

        // Sent after the closing dab, when the mask holds the whole stroke, and also when nothing
        // was stamped.
        if (callback != nullptr)
            callback->strokeEnded (this);
    }

    if (remaining == 1)
        KwTool::canvasMouseUp (e);

    // Lifting the first of two fingers leaves 1 and keeps the flag; lifting the second leaves 0
    // and clears it, with no dab and no strokeEnded for the gesture.
    if (remaining == 0)
        twoFingerGesture = false;
}

//==============================================================================
void KwBrushTool::moveCursorTo (juce::Point<float> viewPoint)
{
    auto* canvas = getCanvas();

    if (canvas == nullptr)
        return;

    // With a cursor side of 80 the cursor reaches 20 pixels from its point and ext is 21, so the
    // area from -ext to +2 ext covers it.
    const float ext = cursorExtent();
    float left = viewPoint.x - ext, top = viewPoint.y - ext;
    float right = viewPoint.x + 2.0f * ext, bottom = viewPoint.y + 2.0f * ext;

    if (hasLastMousePoint())
    {
        // The area grows to take in the old position, or the cursor drawn there would stay on
        // screen.
        left = std::min (left, lastMousePoint.x - ext);
        top = std::min (top, lastMousePoint.y - ext);
        right = std::max (right, lastMousePoint.x + 2.0f * ext);
        bottom = std::max (bottom, lastMousePoint.y + 2.0f * ext);
    }

    // The added 1 makes up for the fractions lost in the casts: 10.6 to 20.9 becomes start 10 and
    // width 11.
    canvas->repaintViewArea ({ (int) left, (int) top, (int) (right - left + 1.0f), (int) (bottom - top + 1.0f) });
    lastMousePoint.x = viewPoint.x;
    lastMousePoint.y = viewPoint.y;
}

void KwBrushTool::canvasMouseMove (const PointerRecord& e)
{
    moveCursorTo (e.getPosition().toFloat());
}

void KwBrushTool::canvasMouseEnter (const PointerRecord&)
{
    // The system cursor is hidden because the tool paints its own.
    if (auto* canvas = getCanvas())
        canvas->setViewCursor (juce::MouseCursor::NoCursor);
}

void KwBrushTool::canvasMouseExit (const PointerRecord&)
{
    auto* canvas = getCanvas();

    if (canvas == nullptr)
        return;

    if (hasLastMousePoint())
    {
        // The old cursor area must be repainted before the position is overwritten with the -1000
        // marker.
        const float ext = cursorExtent();
        const int side = (int) (3.0f * ext + 1.0f);
        canvas->repaintViewArea ({ (int) (lastMousePoint.x - ext), (int) (lastMousePoint.y - ext), side, side });
    }

    lastMousePoint.x = lastMousePoint.y = -1000.0f;
    canvas->setViewCursor (juce::MouseCursor::NormalCursor);
}

//==============================================================================
void KwBrushTool::viewChanged()
{
    auto* canvas = getCanvas();

    if (canvas == nullptr || ! isActive())
        return;

    const float zoom = canvas->getZoom();
    // Cleared first, so a size that fails the tests below leaves side 0 and paintCursor draws
    // nothing.
    cursorPicture = {};
    cursorSide = 0;

    if (outlineCursor)
    {
        // A softer brush gets a ring up to 15% smaller. Diameter 40, softness 1 and zoom 1 give
        // 34, doubled to a side of 68.
        const float c = juce::jlimit (0.0f, 0.15f, softness * 0.15f);
        const float ringDiameter = (float) brushSizeOf ((1.0f - c) * diameter) * 2.0f * zoom;

        if (std::isfinite (ringDiameter) && ringDiameter >= 1.0f && ringDiameter < 1.0e8f)
            cursorSide = (int) ringDiameter;

        // The picture is drawn at half its resolution: one as large as the view at most.
        const int limit = std::max (canvas->getViewWidth(), canvas->getViewHeight());

        // A larger ring gets no picture but keeps its side, from which paintCursor draws it
        // directly.
        if (cursorSide > 0 && cursorSide <= limit)
            cursorPicture = BrushCursor::makeRingPicture (cursorSide, ringDiameter);
    }
    else
    {
        // Doubled because the picture is shown at half size. Diameter 40 gives 80 at zoom 1 and
        // gets a picture; at zoom 2 it gives 160, above the limit of 128, and is shown as a ring.
        const float size = diameter * zoom * 2.0f;
        const int side = std::isfinite (size) && size > 0.0f && size < 1.0e8f ? (int) size : 0;
        cursorSide = side;

        if (side > 0 && side <= maxDabCursorSide)
        {
            // A temporary brush at cursor size, so the one that stamps is left alone.
            KwBrush cursorBrush (side, softness, opacity);
            cursorBrush.buildDab();

            if (auto* dab = cursorBrush.getDab())
            {
                cursorPicture = BrushCursor::makeDabPicture (*dab, 55);
                // Takes the dab's real width, which may differ from the size asked for, so the
                // picture is drawn to scale.
                cursorSide = dab->getWidth();
            }
        }
    }

    canvas->setViewCursor (juce::MouseCursor::NoCursor);
}

void KwBrushTool::setActive (bool shouldBeActive)
{
    KwTool::setActive (shouldBeActive);
    // Comes after the base call because viewChanged does nothing while the tool is inactive.
    viewChanged();
}

void KwBrushTool::paintMaskOverlay (juce::Graphics& g)
{
    auto* canvas = getCanvas();
    auto* mask = callback != nullptr ? callback->getMask() : nullptr;

    if (mask == nullptr || canvas == nullptr || hideMaskOverlay || ! pressed)
        return;

    // Created without clearing, as the loop below writes each pixel.
    juce::Image overlay (juce::Image::ARGB, mask->getWidth(), mask->getHeight(), false, juce::SoftwareImageType());
    {
        // The inner scope ends the pixel access before the image is drawn.
        juce::Image::BitmapData data (overlay, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < mask->getHeight(); ++y)
        {
            const std::uint8_t* src = mask->getRowPointer (y);
            auto* row = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));

            for (int x = 0; x < mask->getWidth(); ++x)
                row[x].setARGB (src[x], src[x], 0, 0);   // opaque red through the mask, premultiplied
        }
    }

    const float zoom = canvas->getZoom();
    // The reverse of toPicturePoint: a mask 100 pixels wide covers 200 view pixels at zoom 2,
    // starting at the canvas offset.
    g.drawImage (overlay, (int) canvas->getOffsetX(), (int) canvas->getOffsetY(),
                 (int) (zoom * (float) mask->getWidth()), (int) (zoom * (float) mask->getHeight()),
                 0, 0, mask->getWidth(), mask->getHeight());
}

void KwBrushTool::paintOverlay (juce::Graphics& g, juce::Rectangle<int>)
{
    paintMaskOverlay (g);
    // Painted last, so the cursor stays visible above the red mask.
    paintCursor (g);
}

void KwBrushTool::paintCursor (juce::Graphics& g)
{
    if (! hasLastMousePoint() || cursorSide <= 0)
        return;

    // A quarter of the side on each way from the pointer shows the picture at half size: side 80
    // is drawn 40 pixels wide.
    const float q = (float) cursorSide * 0.25f;

    if (cursorPicture.isValid())
        g.drawImage (cursorPicture, (int) (lastMousePoint.x - q), (int) (lastMousePoint.y - q), (int) (2.0f * q), (int) (2.0f * q),
                     0, 0, cursorPicture.getWidth(), cursorPicture.getHeight());
    else
        BrushCursor::drawRing (g, { lastMousePoint.x, lastMousePoint.y }, 2.0f * q);
}
