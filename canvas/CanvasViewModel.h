#pragma once

#include <cstdint>
#include <functional>

/** The zoom and pan of the canvas, kept apart from the component so it can be tested alone.

    A picture point (u, v) is shown at the view point (u x zoom + offsetX, v x zoom + offsetY).
    The model knows the view size (the canvas's size) and the picture size (0 x 0 without a
    picture); it snaps zooms to the canvas's steps, keeps offsets in range where the canvas does,
    and runs the 400 ms eased animation towards a target zoom and offset. The animation reads a
    millisecond clock that tests may replace.

    Message thread only.
*/
class CanvasViewModel
{
public:
    /** A millisecond counter; the framework's by default. */
    using Clock = std::function<std::uint32_t()>;

    /** How long every animation runs, in milliseconds. */
    static constexpr int animationDuration = 400;

    /** How many pixels of the picture panBy keeps inside the view on each side. */
    static constexpr float keepVisible = 45.0f;

    /** Zoom 1, offsets 0, no view size, no picture. */
    CanvasViewModel();

    /** Replaces the clock the animation reads (tests pass a fake one). */
    void setClock (Clock newClock);

    //==============================================================================
    float getZoom() const noexcept { return zoom; }
    float getOffsetX() const noexcept { return offsetX; }
    float getOffsetY() const noexcept { return offsetY; }

    /** Sets the zoom and offsets directly (no snapping, no limits). */
    void setView (float newZoom, float newOffsetX, float newOffsetY) noexcept;

    int getViewWidth() const noexcept { return viewWidth; }
    int getViewHeight() const noexcept { return viewHeight; }

    /** The canvas was resized. A fitted picture (isFitted) is fitted into the new size;
        otherwise, when the view had a size before (not 0 x 0), the offsets move by half the
        change, so the picture keeps its place relative to the view centre.
    */
    void setViewSize (int width, int height) noexcept;

    /** True when the picture is shown at the fit zoom, centred (to a pixel), and no animation runs. */
    bool isFitted() const noexcept;

    /** The size of the picture shown (0 x 0 for none). */
    void setPictureSize (int width, int height) noexcept;
    int getPictureWidth() const noexcept { return pictureWidth; }
    int getPictureHeight() const noexcept { return pictureHeight; }
    bool hasPicture() const noexcept { return pictureWidth > 0 && pictureHeight > 0; }

    //==============================================================================
    /** The next zoom step up from z: 8 from 4, 4 from 2, 2 from 1, 1 from 0.75, 0.75 from 0.5,
        0.5 from 0.25, 0.25 from 0.125, 0.125 below (each lower bound included). It is also the
        step setZoomAround snaps a requested zoom to.
    */
    static float zoomInStep (float z) noexcept;

    /** The next zoom step down from z: 0.125 up to 0.25, 0.25 up to 0.5, 0.5 up to 0.75,
        0.75 up to 1, 1 up to 2, 2 up to 4, 4 up to 8, 8 up to 16, 16 above (upper bounds included).
    */
    static float zoomOutStep (float z) noexcept;

    /** One step in, keeping the picture point at the view centre; the offsets are not limited. */
    void zoomIn() noexcept;

    /** One step out, keeping the picture point at the view centre; the offsets are not limited. */
    void zoomOut() noexcept;

    /** The offsets that keep the picture point at the view centre in place at zoom z. */
    void offsetsForZoom (float z, float& x, float& y) const noexcept;

    /** Snaps z with zoomInStep. Without animation the zoom changes at once around the view centre
        and the offsets are limited as panBy limits them; with animation the picture is centred at
        the snapped zoom by the animation.
    */
    void setZoomAround (float z, bool animate);

    /** Zooms to z around the view point (px, py). Without animation the same as setZoomAround
        (z, false); with animation the picture point under p ends at the view centre plus half its
        zoomed distance from it.
    */
    void zoomTo (float z, float px, float py, bool animate);

    /** The zoom at which the whole picture fits into 95 % of the view, or 0 when there is no
        picture or the view has no area (then nothing can fit).
    */
    float getFitZoom() const noexcept;

    /** Fits the picture into 95 % of the view, centred. Nothing without a picture, and nothing
        while the view has no area (a fit there would be zoom 0).
        @returns true when a fit was applied or started
    */
    bool fitInWindow (bool animate);

    /** Zoom 1, the picture centred. */
    void showActualSize() noexcept;

    /** Moves the picture by (dx, dy) view pixels, keeping at least 45 pixels of it inside the view
        on each side.
    */
    void panBy (float dx, float dy) noexcept;

    //==============================================================================
    /** Starts the eased animation towards the target; the first tick fixes its start time. */
    void startAnimation (float targetZoom, float targetX, float targetY);

    /** True while an animation runs (started and not yet at its end). */
    bool isAnimating() const noexcept { return animating; }

    /** One animation step at the clock's time: zoom = start + change x p and the offsets truncated
        to whole pixels, with p = sin(elapsed / 400 x pi / 2). The last step lands exactly on the
        target zoom and the whole-pixel target offsets.
        @returns true while the animation goes on
    */
    bool tickAnimation();

private:
    Clock clock;
    float zoom = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int viewWidth = 0;
    int viewHeight = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;

    bool animating = false;
    float startZoom = 0, startX = 0, startY = 0;
    float changeZoom = 0, changeX = 0, changeY = 0;
    float targetZoom = 0, targetX = 0, targetY = 0;
    std::uint32_t startTime = 0;
    bool startTimeSet = false;

    void zoomAroundCentre (float newZoom) noexcept;
    void limitOffsets() noexcept;
    void centredOffsets (float z, float& x, float& y) const noexcept;
};
