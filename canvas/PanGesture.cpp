/*
 * Turns press, drag and release records into pan and zoom calls on a view. A press stores an
 * anchor (the pointer, or the midpoint of two) and, for two pointers, their spacing. Each drag
 * step moves the view by the difference from the anchor and then makes the new point the anchor,
 * so steps add up without drift. A release decides whether a click re-fits the picture and then
 * clears the state; a drag with no anchor is ignored.
 */
#include "canvas/PanGesture.h"

#include <algorithm>
#include <cmath>

juce::Point<int> PanGesture::midpoint (juce::Point<int> a, juce::Point<int> b) noexcept
{
    return { (int) (float) ((a.x + b.x) / 2), (int) (float) ((a.y + b.y) / 2) };
}

float PanGesture::distance (juce::Point<int> a, juce::Point<int> b) noexcept
{
    const float dx = (float) (a.x - b.x);
    const float dy = (float) (a.y - b.y);
    return std::sqrt (dx * dx + dy * dy);
}

void PanGesture::mouseDown (PanGestureTarget&, const std::vector<PointerRecord>& pointers, const PointerRecord& event)
{
    // Every press starts over, so a second finger replaces the first one's anchor with the
    // midpoint instead of making the picture jump. With three or more pointers no anchor is set
    // and drags do nothing.
    clearLastPoint();

    if (pointers.size() == 2)
    {
        const auto mid = midpoint (pointers[0].getPosition(), pointers[1].getPosition());
        lastX = mid.x;
        lastY = mid.y;
        fingerDistance = distance (pointers[0].getPressPosition(), pointers[1].getPressPosition());
    }
    else if (pointers.size() == 1 && singleFingerPanning)
    {
        lastX = event.getPosition().x;
        lastY = event.getPosition().y;
    }
}

void PanGesture::mouseDrag (PanGestureTarget& view, const std::vector<PointerRecord>& pointers, const PointerRecord& event)
{
    if (! hasLastPoint())
        return;

    // The distance is cut to whole pixels, so 8.9 still counts as 8 and does not pan. Once
    // dragging is set the threshold no longer applies, and the pointer may return to its press
    // point while panning.
    if (singleFingerPanning && pointers.size() == 1
         && (dragging || (int) distance (event.getPressPosition(), event.getPosition()) >= dragThreshold))
    {
        const auto position = event.getPosition();
        dragging = true;
        view.panBy ((float) (position.x - lastX), (float) (position.y - lastY));
        lastX = position.x;
        lastY = position.y;
        return;
    }

    // Two presses at one point give no distance to scale by: wait for the fingers to part.
    if (pointers.size() == 2 && event.sourceIndex == 0 && fingerDistance > 0.0f)
    {
        const float d = distance (pointers[0].getPosition(), pointers[1].getPosition());

        if (d <= 0.0f)
            return;

        // The ratio is relative to the previous step: fingers going from 100 to 150 pixels apart
        // at zoom 1 ask for 1.5, and 150 is then the base for the next step.
        const float z = d / fingerDistance * view.getZoom();
        fingerDistance = d;
        view.setZoomAround (z > pinchMaxZoom ? pinchMaxZoom : std::max (0.125f, z), false);

        const auto mid = midpoint (pointers[0].getPosition(), pointers[1].getPosition());
        view.panBy ((float) (mid.x - lastX), (float) (mid.y - lastY));
        lastX = mid.x;
        lastY = mid.y;
    }
}

void PanGesture::mouseUp (PanGestureTarget& view, const std::vector<PointerRecord>& pointers, const PointerRecord& event)
{
    const int pictureWidth = view.getPictureWidth();
    const int pictureHeight = view.getPictureHeight();

    if (pictureWidth > 0 && pictureHeight > 0)
    {
        // The tighter side decides: a 2000 x 1000 picture in a 1000 x 800 view gives min (0.425,
        // 0.68) = 0.425.
        const float fit = std::min ((float) view.getViewWidth() * clickFitShare / (float) pictureWidth,
                                    (float) view.getViewHeight() * clickFitShare / (float) pictureHeight);
        const float zoom = view.getZoom();

        if (event.clickCount > 1)
        {
            // A zoom less than 0.1 from the fit counts as fitted: with a fit of 0.425, a zoom of
            // 0.5 goes to 0.85, while 0.6 goes back to the fit.
            if (zoom >= fit + 0.1f || zoom <= fit - 0.1f)
                view.fitInWindow (true);
            else
                view.zoomTo (2.0f * fit, (float) event.getPosition().x, (float) event.getPosition().y, true);
        }
        else if (hasLastPoint() && pointers.size() == 1)
        {
            // A picture larger than the fit stays where the pan left it.
            if (zoom <= fit)
                view.fitInWindow (true);
        }
    }

    dragging = false;
    fingerDistance = 0.0f;
    clearLastPoint();
}
