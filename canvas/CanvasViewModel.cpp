/*
 * Keeps the zoom and offset that place a picture in a view, where a picture point p appears at p *
 * zoom + offset. Changes are either applied at once or stored as an animation's start and target,
 * which tickAnimation then moves through on each call. View and picture sizes must be set before
 * fitting, since the fit zoom is worked out from both.
 */
#include "canvas/CanvasViewModel.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

CanvasViewModel::CanvasViewModel()
    : clock ([] { return juce::Time::getMillisecondCounter(); })
{
}

void CanvasViewModel::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

void CanvasViewModel::setView (float newZoom, float newOffsetX, float newOffsetY) noexcept
{
    zoom = newZoom;
    offsetX = newOffsetX;
    offsetY = newOffsetY;
}

void CanvasViewModel::setViewSize (int width, int height) noexcept
{
    // Must be asked before the sizes change, because isFitted compares the offsets with the old
    // view.
    const bool wasFitted = isFitted();

    if (viewWidth != 0 || viewHeight != 0)
    {
        // Half the growth goes to each side, so what was at the centre stays there: widening from
        // 800 to 1000 shifts the picture by 100.
        offsetX += (float) (width - viewWidth) / 2.0f;
        offsetY += (float) (height - viewHeight) / 2.0f;
    }

    viewWidth = width;
    viewHeight = height;

    // A fitted picture stays fitted (the window resized, the panels slid away or back).
    if (wasFitted)
        fitInWindow (false);
}

bool CanvasViewModel::isFitted() const noexcept
{
    const float fit = getFitZoom();

    // A running animation counts as not fitted, so a resize does not cut it short with an instant
    // fit.
    if (fit <= 0.0f || animating || std::abs (zoom - fit) > fit * 1.0e-4f)
        return false;

    float x, y;
    centredOffsets (fit, x, y);
    // The one-pixel tolerance is needed because an animated fit lands on whole pixels: a target of
    // 20.5 ends at 20.
    return std::abs (offsetX - x) <= 1.0f && std::abs (offsetY - y) <= 1.0f;
}

void CanvasViewModel::setPictureSize (int width, int height) noexcept
{
    pictureWidth = std::max (0, width);
    pictureHeight = std::max (0, height);
}

//==============================================================================
float CanvasViewModel::zoomInStep (float z) noexcept
{
    // A zoom exactly on a step moves to the next one, and one between steps goes to the step
    // above: 0.75 gives 1, 0.6 gives 0.75.
    if (z >= 4.0f)    return 8.0f;
    if (z >= 2.0f)    return 4.0f;
    if (z >= 1.0f)    return 2.0f;
    if (z >= 0.75f)   return 1.0f;
    if (z >= 0.5f)    return 0.75f;
    if (z >= 0.25f)   return 0.5f;
    if (z >= 0.125f)  return 0.25f;
    return 0.125f;
}

float CanvasViewModel::zoomOutStep (float z) noexcept
{
    // The comparisons include the step itself, so 1 moves down to 0.75 while 3 goes to 2. The
    // result is never below 0.125.
    if (z <= 0.25f)  return 0.125f;
    if (z <= 0.5f)   return 0.25f;
    if (z <= 0.75f)  return 0.5f;
    if (z <= 1.0f)   return 0.75f;
    if (z <= 2.0f)   return 1.0f;
    if (z <= 4.0f)   return 2.0f;
    if (z <= 8.0f)   return 4.0f;
    if (z <= 16.0f)  return 8.0f;
    return 16.0f;
}

void CanvasViewModel::offsetsForZoom (float z, float& x, float& y) const noexcept
{
    const float halfWidth = (float) viewWidth / 2.0f;
    const float halfHeight = (float) viewHeight / 2.0f;
    // Keeps the picture point at the view's centre fixed. In a view 800 wide, offset 100 going
    // from zoom 1 to 2 becomes (100 - 400) * 2 + 400 = -200. The current zoom must not be zero.
    x = (offsetX - halfWidth) / zoom * z + halfWidth;
    y = (offsetY - halfHeight) / zoom * z + halfHeight;
}

void CanvasViewModel::zoomAroundCentre (float newZoom) noexcept
{
    // The offsets are scaled from the old zoom, so zoom may only be replaced afterwards.
    offsetsForZoom (newZoom, offsetX, offsetY);
    zoom = newZoom;
}

void CanvasViewModel::zoomIn() noexcept
{
    zoomAroundCentre (zoomInStep (zoom));
}

void CanvasViewModel::zoomOut() noexcept
{
    zoomAroundCentre (zoomOutStep (zoom));
}

void CanvasViewModel::centredOffsets (float z, float& x, float& y) const noexcept
{
    x = ((float) viewWidth - (float) pictureWidth * z) / 2.0f;
    y = ((float) viewHeight - (float) pictureHeight * z) / 2.0f;
}

void CanvasViewModel::setZoomAround (float z, bool animate)
{
    const float step = zoomInStep (z);

    if (animate)
    {
        float x, y;
        centredOffsets (step, x, y);
        startAnimation (step, x, y);
        return;
    }

    zoomAroundCentre (step);
    limitOffsets();
}

void CanvasViewModel::zoomTo (float z, float px, float py, bool animate)
{
    if (! animate)
    {
        setZoomAround (z, false);
        return;
    }

    float x, y;
    offsetsForZoom (z, x, y);
    // Shifts the result towards the given point. When the zoom doubles the factor is 1 and the
    // point stays put: in a view 800 wide, 300 would move to 200, and the shift of 400 - 300
    // brings it back.
    const float factor = z / zoom * 0.5f;
    x += factor * ((float) (viewWidth / 2) - px);
    y += factor * ((float) (viewHeight / 2) - py);
    startAnimation (z, x, y);
}

float CanvasViewModel::getFitZoom() const noexcept
{
    // Zero means that no fit exists, which callers test before using the value.
    if (! hasPicture() || viewWidth <= 0 || viewHeight <= 0)
        return 0.0f;

    // The tighter axis decides: a 2000 x 1000 picture in a 1000 x 800 view gives min (0.475,
    // 0.76), so it is 950 wide with 25 pixels free on each side.
    return std::min ((float) viewWidth * 0.95f / (float) pictureWidth,
                     (float) viewHeight * 0.95f / (float) pictureHeight);
}

bool CanvasViewModel::fitInWindow (bool animate)
{
    const float fit = getFitZoom();

    if (fit <= 0.0f)
        return false;

    float x, y;
    centredOffsets (fit, x, y);

    if (animate)
        startAnimation (fit, x, y);
    else
        setView (fit, x, y);

    return true;
}

void CanvasViewModel::showActualSize() noexcept
{
    float x, y;
    centredOffsets (1.0f, x, y);
    setView (1.0f, x, y);
}

void CanvasViewModel::panBy (float dx, float dy) noexcept
{
    auto limit = [] (float& offset, float& delta, float viewSize, float pictureSize)
    {
        // Stops the picture's near edge keepVisible short of the view's far edge. Clearing delta
        // makes the next check and the final addition work on the clamped offset.
        if (offset + delta >= viewSize - keepVisible)
        {
            offset = viewSize - keepVisible;
            delta = 0;
        }

        if (pictureSize + offset + delta <= keepVisible)
        {
            offset = keepVisible - pictureSize;
            delta = 0;
        }

        offset += delta;
    };

    limit (offsetX, dx, (float) viewWidth, (float) pictureWidth * zoom);
    limit (offsetY, dy, (float) viewHeight, (float) pictureHeight * zoom);
}

void CanvasViewModel::limitOffsets() noexcept
{
    // A zero move still runs both clamps, which pulls an offset back into range after a zoom.
    panBy (0.0f, 0.0f);
}

//==============================================================================
void CanvasViewModel::startAnimation (float newTargetZoom, float newTargetX, float newTargetY)
{
    // Starting from the current values lets a new animation take over from a running one without a
    // jump.
    startZoom = zoom;
    startX = offsetX;
    startY = offsetY;
    targetZoom = newTargetZoom;
    targetX = newTargetX;
    targetY = newTargetY;
    changeZoom = newTargetZoom - zoom;
    changeX = newTargetX - offsetX;
    changeY = newTargetY - offsetY;
    startTime = 0;
    // The clock is first read on the first tick, so a delay before it does not use up the
    // animation.
    startTimeSet = false;
    animating = true;
}

bool CanvasViewModel::tickAnimation()
{
    if (! animating)
        return false;

    const auto now = clock();

    if (! startTimeSet)
    {
        startTime = now;
        startTimeSet = true;
    }

    // Unsigned subtraction stays right when the millisecond counter wraps, and capping before the
    // cast keeps the value within int.
    const auto elapsed = (int) std::min<std::uint32_t> (now - startTime, (std::uint32_t) animationDuration);

    if (elapsed >= animationDuration)
    {
        // Land exactly: start + change x 1 may differ from the target in the last bit.
        zoom = targetZoom;
        offsetX = (float) (int) targetX;
        offsetY = (float) (int) targetY;
        animating = false;
        // This last tick moves the view yet returns false, so the caller must still draw once
        // more.
        return false;
    }

    // A quarter sine wave starts fast and slows to a stop: halfway through the time, about 0.71 of
    // the change is done.
    const auto p = (float) std::sin ((double) elapsed / animationDuration * juce::MathConstants<double>::halfPi);
    zoom = startZoom + changeZoom * p;
    offsetX = (float) (int) (startX + changeX * p);
    offsetY = (float) (int) (startY + changeY * p);
    return true;
}
