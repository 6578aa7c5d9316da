#pragma once

#include "canvas/PointerRecord.h"

#include <vector>

/** The view operations the hand tool's gestures drive (the canvas implements them). */
class PanGestureTarget
{
public:
    virtual ~PanGestureTarget() = default;

    virtual float getZoom() const = 0;
    virtual int getViewWidth() const = 0;
    virtual int getViewHeight() const = 0;
    virtual int getPictureWidth() const = 0;
    virtual int getPictureHeight() const = 0;

    /** Moves the picture by (dx, dy) view pixels, within the canvas's limits. */
    virtual void panBy (float dx, float dy) = 0;

    /** Zooms to the canvas's step for z around the view centre. */
    virtual void setZoomAround (float z, bool animate) = 0;

    /** Zooms to z around the view point (x, y). */
    virtual void zoomTo (float z, float x, float y, bool animate) = 0;

    /** Fits the picture into the view. */
    virtual void fitInWindow (bool animate) = 0;
};

/** The hand tool's gesture state machine: drag to pan, click to re-fit, double click to toggle
    between fit and twice the fit, two fingers to zoom and pan.

    Each event passes the pointers that are down when it arrives (the released pointer still
    counted on a release) and the event's own record. Message thread only.
*/
class PanGesture
{
public:
    /** How far (whole pixels) a single pointer moves from its press before the picture follows. */
    static constexpr int dragThreshold = 9;

    /** The share of the view the click fit uses (the canvas's own fit uses 0.95). */
    static constexpr float clickFitShare = 0.85f;

    /** The largest zoom a pinch asks for before the canvas snaps it. */
    static constexpr float pinchMaxZoom = 3.0f;

    void mouseDown (PanGestureTarget& view, const std::vector<PointerRecord>& pointers, const PointerRecord& event);
    void mouseDrag (PanGestureTarget& view, const std::vector<PointerRecord>& pointers, const PointerRecord& event);
    void mouseUp (PanGestureTarget& view, const std::vector<PointerRecord>& pointers, const PointerRecord& event);

    /** Single-finger panning (allowed from construction). */
    void setSingleFingerPanning (bool allowed) noexcept { singleFingerPanning = allowed; }

    bool isDragging() const noexcept { return dragging; }
    bool hasLastPoint() const noexcept { return lastX != 0 && lastY != 0; }
    float getFingerDistance() const noexcept { return fingerDistance; }

    /** The midpoint of two integer points: per coordinate the integer half of their sum. */
    static juce::Point<int> midpoint (juce::Point<int> a, juce::Point<int> b) noexcept;

    /** The distance of two integer points in single precision. */
    static float distance (juce::Point<int> a, juce::Point<int> b) noexcept;

private:
    bool singleFingerPanning = true;
    int lastX = 0;
    int lastY = 0;
    bool dragging = false;
    float fingerDistance = 0.0f;

    void clearLastPoint() noexcept { lastX = lastY = 0; }
};
