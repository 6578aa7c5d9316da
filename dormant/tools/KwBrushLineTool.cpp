/*
 * Records a pointer path as stroke points: each event is converted to picture pixels and measured
 * from currentPoint, and the points that come due go to lineCallback one segment at a time and
 * into the list it receives at the end. Pointer events carry pen data, while the begin, continue
 * and end calls take bare positions. Both routes share currentPoint, points and strokeBounds, so a
 * press or begin has to come first to reset them. A second pointer sets twoFingerGesture, which
 * hands events to KwTool and keeps pointer events from recording until the last pointer lifts.
 */
#include "dormant/tools/KwBrushLineTool.h"

#include "dormant/tools/BrushSpacing.h"

#include <algorithm>
#include <cmath>

KwBrushLineTool::KwBrushLineTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                                  const juce::Image& down, bool eraseTool)
    : KwBrushTool (name, normal, over, down, eraseTool)
{
}

KwBrushLineTool::~KwBrushLineTool() = default;

KwFloatRect KwBrushLineTool::rectOf (const KwStrokePoint& p) const
{
    return BrushSpacing::dabRect (p, getDabWidth(), 3);
}

float KwBrushLineTool::spacing() const
{
    const int dabWidth = getDabWidth();
    return BrushSpacing::usableSpacing (lineCallback != nullptr ? lineCallback->getDabSpacing ((float) dabWidth) : -1.0f, dabWidth);
}

// The extras hold pressure, orientation, tilt x and tilt y in that order. toPicturePoint uses the
// canvas unchecked, so callers test getCanvas() first.
KwStrokePoint KwBrushLineTool::penPoint (juce::Point<int> viewPoint, const PointerRecord& e) const
{
    auto p = toPicturePoint (viewPoint);
    p.extra0 = e.pressure;
    p.extra1 = e.orientation;
    p.extra2 = e.tiltX;
    p.extra3 = e.tiltY;
    return p;
}

void KwBrushLineTool::drawSegment (const KwStrokePoint& point, const KwStrokePoint& previous)
{
    if (lineCallback != nullptr)
        lineCallback->strokePoint (this, point, previous, *brush, isEraser());
}

bool KwBrushLineTool::appendSpacedPoints (const KwStrokePoint& target, const KwStrokePoint& pen, KwFloatRect& area)
{
    const float dx = target.x - currentPoint.x;
    const float dy = target.y - currentPoint.y;
    const float distance = std::sqrt (dx * dx + dy * dy);
    const auto steps = BrushSpacing::stepsFor (distance, spacing());

    // currentPoint stays where it is, so short moves are measured together from the last recorded
    // point until one reaches the spacing.
    if (steps.count < 1)
        return false;

    auto previous = currentPoint;

    // Starts at 1 because currentPoint is already recorded. Positions are worked out from the
    // unchanged currentPoint, not from previous, and all take the pen data of the one event.
    for (int i = 1; i <= steps.count; ++i)
    {
        auto p = BrushSpacing::along (currentPoint, dx / distance, dy / distance, steps.step, i);
        p.extra0 = pen.extra0;
        p.extra1 = pen.extra1;
        p.extra2 = pen.extra2;
        p.extra3 = pen.extra3;
        drawSegment (p, previous);
        points.push_back (p);
        BrushSpacing::unite (area, rectOf (p));
        previous = p;
    }

    // The rest of the distance carries over to the next event.
    currentPoint = previous;
    return true;
}

//==============================================================================
void KwBrushLineTool::canvasMouseDown (const PointerRecord& e)
{
    pressed = true;
    moved = false;

    if (getCanvas() == nullptr)
        return;

    const int pointers = pointerCount();

    if (pointers == 1 && ! twoFingerGesture)
    {
        // Nothing is drawn yet: the pressure may still rise, so the point waits for the first
        // spaced movement or the release.
        currentPoint = penPoint (e.getPosition(), e);
        points.clear();
        strokeBounds = rectOf (currentPoint);

        if (wantsRender())
            renderNow (strokeBounds);
    }
    else if (pointers == 2)
    {
        twoFingerGesture = true;
        KwTool::canvasMouseDown (e);
    }
}

void KwBrushLineTool::canvasMouseDrag (const PointerRecord& e)
{
    if (getCanvas() == nullptr)
        return;

    const int pointers = pointerCount();

    if (pointers == 2)
    {
        KwTool::canvasMouseDrag (e);
        return;
    }

    // When one finger of a gesture lifts, the count is 1 again; the flag keeps the finger left
    // behind from drawing.
    if (pointers != 1 || twoFingerGesture)
        return;

    moveCursorTo (e.getPosition().toFloat());

    const auto target = penPoint (e.getPosition(), e);
    const float dx = target.x - currentPoint.x;
    const float dy = target.y - currentPoint.y;
    const float distance = std::sqrt (dx * dx + dy * dy);
    auto area = rectOf (target);

    // A distance that is not finite fails this test, so such a target adds no point.
    if (std::isfinite (distance) && distance >= spacing())
    {
        if (moved)
        {
            appendSpacedPoints (target, target, area);
        }
        else
        {
            // The first movement draws the press point only; the spacing runs from there.
            drawSegment (currentPoint, currentPoint);
            // currentPoint keeps the press position, so the next drag measures from there and
            // fills in the points between.
            points.push_back (currentPoint);
        }

        BrushSpacing::unite (strokeBounds, area);
        moved = true;
    }
    else if (! moved && pressed)
    {
        // Pressures of 0.2, 0.6 and 0.4 before the first movement leave 0.6, while orientation and
        // tilt follow the latest event. The position is left alone.
        currentPoint.extra0 = std::max (currentPoint.extra0, e.pressure);
        currentPoint.extra1 = e.orientation;
        currentPoint.extra2 = e.tiltX;
        currentPoint.extra3 = e.tiltY;
    }

    if (wantsRender())
        renderNow (area);
}

void KwBrushLineTool::canvasMouseUp (const PointerRecord& e)
{
    // Copied before clearing, so the flags are reset even when there is no canvas.
    const bool wasPressed = pressed;
    const bool wasMoved = moved;
    pressed = moved = false;

    if (getCanvas() == nullptr)
        return;

    // The released pointer is still counted while its release is handled.
    const int remaining = std::max (0, pointerCount() - 1);

    if (remaining == 0 && ! twoFingerGesture && (wasPressed || wasMoved))
    {
        const auto release = toPicturePoint (e.getPosition());
        // Only the position is replaced; the pen data gathered during the press stays. A tap is
        // thus drawn where it was released.
        currentPoint.x = release.x;
        currentPoint.y = release.y;

        if (! wasMoved)
        {
            drawSegment (currentPoint, currentPoint);
            points.push_back (currentPoint);
        }

        const auto rect = rectOf (currentPoint);
        BrushSpacing::unite (strokeBounds, rect);

        // Called before the render, so whatever the owner changes here is in place when the region
        // is drawn.
        if (lineCallback != nullptr)
            lineCallback->strokeFinished (this, points);

        if (wantsRender())
            renderNow (rect);
    }

    if (remaining == 1)
        KwTool::canvasMouseUp (e);

    if (remaining == 0)
        twoFingerGesture = false;
}

//==============================================================================
void KwBrushLineTool::beginStrokeAt (juce::Point<int> viewPoint)
{
    pressed = true;
    moved = false;

    if (getCanvas() == nullptr)
        return;

    // Unlike a pointer press, the first point is drawn and recorded at once, as there is no
    // pressure to wait for.
    currentPoint = toPicturePoint (viewPoint);
    points.assign (1, currentPoint);
    drawSegment (currentPoint, currentPoint);
    strokeBounds = rectOf (currentPoint);

    if (wantsRender())
        renderNow (strokeBounds);
}

void KwBrushLineTool::continueStrokeAt (juce::Point<int> viewPoint)
{
    if (getCanvas() == nullptr)
        return;

    moveCursorTo (viewPoint.toFloat());

    const auto target = toPicturePoint (viewPoint);
    auto area = rectOf (target);

    // Positions given by code have no pen data, so the extras of a default point are used.
    if (appendSpacedPoints (target, KwStrokePoint(), area))
    {
        BrushSpacing::unite (strokeBounds, area);
        moved = true;
    }

    if (wantsRender())
        renderNow (area);
}

void KwBrushLineTool::endStrokeAt (juce::Point<int> viewPoint)
{
    pressed = moved = false;

    if (getCanvas() == nullptr)
        return;

    currentPoint = toPicturePoint (viewPoint);
    const auto rect = rectOf (currentPoint);
    BrushSpacing::unite (strokeBounds, rect);

    if (lineCallback != nullptr)
        lineCallback->strokeFinished (this, points);

    if (wantsRender())
        renderNow (rect);

    // No pointer release is being handled here, so the count is used as it is, without taking one
    // off.
    if (pointerCount() == 0)
        twoFingerGesture = false;
}

//==============================================================================
void KwBrushLineTool::setActive (bool shouldBeActive)
{
    KwBrushTool::setActive (shouldBeActive);
}

// Replaces the base overlay, so the red mask picture is not drawn for this tool.
void KwBrushLineTool::paintOverlay (juce::Graphics& g, juce::Rectangle<int>)
{
    if (lineCallback != nullptr)
        if (auto* canvas = getCanvas())
            lineCallback->paintStrokeOverlay (this, g, *canvas);

    paintCursor (g);
}
