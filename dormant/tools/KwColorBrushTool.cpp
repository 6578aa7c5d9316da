/*
 * Turns pointer events into colour dabs stamped straight into a picture the callback supplies. A
 * press stamps one dab, a drag stamps at the spacing, and a release adds a dab only if the drag
 * placed none; currentPoint and strokeBounds carry the stroke from event to event. A second
 * pointer sets twoFingerGesture, which blocks painting until the last pointer is up. viewChanged
 * chooses between a mouse cursor and a drawn ring, which trackPointer and paintOverlay keep at the
 * pointer.
 */
#include "dormant/tools/KwColorBrushTool.h"

#include "dormant/tools/BrushCursor.h"
#include "dormant/tools/BrushSpacing.h"
#include "dormant/tools/ColourDabs.h"
#include "imaging/formats/JuceImageConversion.h"
#include "layers/LayerCallback.h"

#include <algorithm>
#include <cmath>

KwColorBrushTool::KwColorBrushTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                                    const juce::Image& down, bool eraseTool)
    : KwTool (name, normal, over, down),
      strokeBounds (BrushSpacing::emptyBounds()),
      erase (eraseTool)
{
}

KwColorBrushTool::~KwColorBrushTool() = default;

int KwColorBrushTool::dabWidth() const
{
    // The width is taken at scale 1, whatever the zoom; without a brush or dab it is 1, so the
    // spacing and cursor size do not start from zero.
    auto* dab = brush != nullptr ? brush->dabForScale (1.0f) : nullptr;
    return dab != nullptr ? dab->getWidth() : 1;
}

KwStrokePoint KwColorBrushTool::mappedPoint (const PointerRecord& e) const
{
    // The result is (position - offset) / zoom: a pointer at 300 with offset 100 and zoom 2 gives
    // 100. Callers must have checked the canvas for null.
    auto* canvas = getCanvas();
    const float zoom = canvas->getZoom();
    const auto position = e.getPosition();
    const KwStrokePoint p ((float) position.x / zoom - canvas->getOffsetX() / zoom,
                           (float) position.y / zoom - canvas->getOffsetY() / zoom);
    return callback != nullptr ? callback->mapPoint (p) : p;
}

bool KwColorBrushTool::stampDab (const KwStrokePoint& p)
{
    // The picture is asked for again at each dab, so the owner may change or withdraw it during a
    // stroke.
    auto* target = callback != nullptr ? callback->getTargetPicture() : nullptr;

    if (target == nullptr || brush == nullptr)
        return false;

    if (erase)
        eraseColourDab (*target, p, *brush);
    else
        paintColourDab (*target, p, paintColour, *brush, 1.0f);

    return true;
}

void KwColorBrushTool::renderNow (const KwFloatRect& rect)
{
    if (auto* owner = getController())
        owner->renderRegionNow (rect, false);
}

void KwColorBrushTool::trackPointer (juce::Point<float> viewPoint)
{
    auto* canvas = getCanvas();

    if (ringOverlaySide <= 0 || canvas == nullptr)
        return;

    // Only the drawn ring needs the pointer: repaint its old and new place.
    const float e = (float) ringOverlaySide * 0.5f + 2.0f;
    // A ring of 200 gives a half side of 102, margin included, so a square of 204 is repainted.
    auto area = juce::Rectangle<float> (viewPoint.x - e, viewPoint.y - e, 2.0f * e, 2.0f * e);

    // An x of -1000 means no pointer position was recorded yet, so there is no old ring to wipe.
    if (lastPointer.x != -1000.0f)
        area = area.getUnion ({ lastPointer.x - e, lastPointer.y - e, 2.0f * e, 2.0f * e });

    canvas->repaintViewArea (area.getSmallestIntegerContainer());
    lastPointer = viewPoint;
}

//==============================================================================
void KwColorBrushTool::canvasMouseDown (const PointerRecord& e)
{
    pressed = true;
    dabPlacedWhileDragging = false;

    auto* canvas = getCanvas();

    if (canvas == nullptr)
        return;

    const int pointers = canvas->getPointerCount();

    if (pointers == 1 && ! twoFingerGesture)
    {
        currentPoint = mappedPoint (e);
        strokeBounds = BrushSpacing::emptyBounds();
        BrushSpacing::stampSingle ({ currentPoint, strokeBounds, dabWidth(), 3 }, currentPoint,
                                   [this] (const KwStrokePoint& p) { return stampDab (p); },
                                   [this] (const KwFloatRect& r) { renderNow (r); });
    }
    else if (pointers == 2)
    {
        // The flag outlasts the second finger; otherwise the finger left down after a pinch would
        // start painting.
        twoFingerGesture = true;
        KwTool::canvasMouseDown (e);
    }
}

void KwColorBrushTool::canvasMouseDrag (const PointerRecord& e)
{
    auto* canvas = getCanvas();

    if (canvas == nullptr)
        return;

    const int pointers = canvas->getPointerCount();

    if (pointers == 2)
    {
        KwTool::canvasMouseDrag (e);
        return;
    }

    if (pointers != 1 || twoFingerGesture)
        return;

    trackPointer (e.getPosition().toFloat());

    const auto target = mappedPoint (e);
    const int width = dabWidth();
    // Without a callback, -1 makes the spacing fall back to an eighth of the width: 5 pixels for a
    // dab of 40.
    const float spacing = BrushSpacing::usableSpacing (callback != nullptr ? callback->getDabSpacing ((float) width) : -1.0f, width);

    if (BrushSpacing::stampTowards ({ currentPoint, strokeBounds, width, 3 }, target, spacing,
                                    [this] (const KwStrokePoint& p) { return stampDab (p); },
                                    [this] (const KwFloatRect& r) { renderNow (r); }))
        dabPlacedWhileDragging = true;
}

void KwColorBrushTool::canvasMouseUp (const PointerRecord& e)
{
    pressed = false;

    auto* canvas = getCanvas();

    if (canvas == nullptr)
        return;

    // The released pointer is still counted while its release is handled.
    const int remaining = std::max (0, canvas->getPointerCount() - 1);

    // The last finger of a pinch arrives here with twoFingerGesture still set and stamps nothing,
    // so the flag may be cleared only after this test.
    if (remaining == 0 && ! twoFingerGesture && ! dabPlacedWhileDragging)
    {
        const auto p = mappedPoint (e);

        if (BrushSpacing::stampSingle ({ currentPoint, strokeBounds, dabWidth(), 3 }, p,
                                       [this] (const KwStrokePoint& q) { return stampDab (q); },
                                       [this] (const KwFloatRect& r) { renderNow (r); }))
            currentPoint = p;
    }

    if (remaining == 1)
        KwTool::canvasMouseUp (e);

    if (remaining == 0)
        twoFingerGesture = false;
}

void KwColorBrushTool::canvasMouseMove (const PointerRecord& e)
{
    trackPointer (e.getPosition().toFloat());
}

//==============================================================================
void KwColorBrushTool::viewChanged()
{
    auto* canvas = getCanvas();

    if (canvas == nullptr || ! isActive() || brush == nullptr)
        return;

    ringOverlaySide = 0;
    const float zoom = canvas->getZoom();
    const float side = (float) dabWidth() * zoom;

    // The negated comparison also catches a NaN side. A dab of 40 gives 120 at zoom 3 and stays a
    // cursor; at zoom 4 it gives 160 and becomes a ring. A side that is not finite or is too large
    // to convert to int sets the ring to 0, so none is drawn.
    if (! (side <= (float) maxCursorSide))
    {
        // Too large for a mouse cursor here: hide it and draw the ring at the pointer.
        ringOverlaySide = std::isfinite (side) && side < 1.0e8f ? (int) side : 0;
        canvas->setViewCursor (juce::MouseCursor::NoCursor);
        return;
    }

    auto* dab = brush->dabForScale (zoom);

    if (dab == nullptr)
        return;

    const auto picture = BrushCursor::makeDabPicture (*dab, 25);
    canvas->setViewCursor (juce::MouseCursor (juce::ScaledImage (picture, 1.0),
                                              { (int) ((float) picture.getWidth() * 0.5f), (int) ((float) picture.getHeight() * 0.5f) }));
}

void KwColorBrushTool::setActive (bool shouldBeActive)
{
    // The base call comes first because viewChanged does nothing unless isActive() is true.
    KwTool::setActive (shouldBeActive);
    viewChanged();
}

void KwColorBrushTool::paintOverlay (juce::Graphics& g, juce::Rectangle<int>)
{
    auto* canvas = getCanvas();

    if (canvas == nullptr)
        return;

    auto* target = callback != nullptr ? callback->getTargetPicture() : nullptr;

    // Scaling by the zoom and shifting by the offset undoes the conversion in mappedPoint, before
    // any mapping by the callback.
    if (pressed && ! hideOverlay && target != nullptr && target->isValid())
    {
        const float zoom = canvas->getZoom();
        g.drawImage (toSoftwareImage (*target, true), (int) canvas->getOffsetX(), (int) canvas->getOffsetY(),
                     (int) (zoom * (float) target->getWidth()), (int) (zoom * (float) target->getHeight()),
                     0, 0, target->getWidth(), target->getHeight());
    }

    if (ringOverlaySide > 0 && lastPointer.x != -1000.0f)
        BrushCursor::drawRing (g, lastPointer, (float) ringOverlaySide);
}
