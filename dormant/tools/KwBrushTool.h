#pragma once

#include "canvas/KwTool.h"
#include "dormant/tools/KwBrushToolCallback.h"
#include "imaging/brushes/DabStamp.h"
#include "imaging/brushes/KwBrush.h"
#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/pixels/KwFloatRect.h"

#include <memory>

/** The brush tool: paints (raises towards 255) or erases (lowers) round soft dabs in an 8-bit
    mask its owner supplies, one dab at the press and one every spacing pixels along a drag, and
    asks its controller to render each event's rectangle at once. A press whose drag never
    reached the spacing gets a closing dab at the release. It draws its own cursor, a ring of the
    brush's size (or a picture of the dab), over the canvas.

    Owners create the tools in pairs (one painting, one erasing), set the callback right after
    construction and configure the brush through the three setters. Without a callback or a mask
    no dab is stamped; a plain mouse paints at pressure 1. Message thread only.
*/
class KwBrushTool : public KwTool
{
public:
    /** The largest side of the dab cursor picture; a larger brush shows its ring as drawn overlay. */
    static constexpr int maxDabCursorSide = 128;

    /** @param erase  true for the erasing tool, false for the painting one */
    KwBrushTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down, bool erase);
    ~KwBrushTool() override;

    //==============================================================================
    /** The owner (not owned), or null. */
    void setCallback (KwBrushToolCallback* newCallback) noexcept { callback = newCallback; }
    KwBrushToolCallback* getCallback() const noexcept { return callback; }

    /** Stores the diameter (mask pixels) and rebuilds the brush; a new cursor while active on a
        canvas; repaints the cursor's old and new extent around the last pointer position.
    */
    void setBrushSize (float diameter);

    /** Store the value and rebuild the brush (and the cursor while active on a canvas). */
    void setBrushOpacity (float opacity);
    void setBrushSoftness (float softness);

    float getBrushSize() const noexcept { return diameter; }
    float getBrushOpacity() const noexcept { return opacity; }
    float getBrushSoftness() const noexcept { return softness; }
    bool isEraser() const noexcept { return erase; }

    /** Hides the red mask overlay drawn while pressing. */
    void setHideMaskOverlay (bool shouldHide) noexcept { hideMaskOverlay = shouldHide; }

    /** Each press rebuilds the brush at the diameter in view pixels (diameter / zoom mask pixels). */
    void setScaleWithView (bool shouldScale) noexcept { scaleWithView = shouldScale; }

    /** Ring cursor (true, the default) or a picture of the dab (false). */
    void setOutlineCursor (bool useOutline) noexcept { outlineCursor = useOutline; }

    /** The union of the dab rectangles of the current (or last) press, in mask pixels. */
    const KwFloatRect& getStrokeBounds() const noexcept { return strokeBounds; }

    /** The brush the dabs are stamped with. */
    KwBrush& getBrush() noexcept { return *brush; }

    /** The dab width: the side of the brush's dab at scale 1. */
    int getDabWidth() const noexcept;

    /** The cursor picture for the current zoom (invalid when none is built or the brush is too
        large for one: the ring is then drawn directly).
    */
    const juce::Image& getCursorPicture() const noexcept { return cursorPicture; }

    /** The side of the cursor picture the zoom asks for (whether or not it is built). */
    int getCursorSide() const noexcept { return cursorSide; }

    /** Where the cursor was last drawn (view pixels); x or y -1000: no cursor shown. */
    juce::Point<float> getLastMousePoint() const noexcept { return { lastMousePoint.x, lastMousePoint.y }; }

    bool isPressed() const noexcept { return pressed; }

    //==============================================================================
    void viewChanged() override;
    void setActive (bool shouldBeActive) override;
    void paintOverlay (juce::Graphics& g, juce::Rectangle<int> pictureViewRect) override;

    using KwTool::canvasMouseUp;
    using KwTool::canvasMouseMove;
    using KwTool::canvasMouseDown;
    using KwTool::canvasMouseDrag;
    using KwTool::canvasMouseEnter;
    using KwTool::canvasMouseExit;
    void canvasMouseUp (const PointerRecord& e) override;
    void canvasMouseMove (const PointerRecord& e) override;
    void canvasMouseDown (const PointerRecord& e) override;
    void canvasMouseDrag (const PointerRecord& e) override;
    void canvasMouseEnter (const PointerRecord& e) override;
    void canvasMouseExit (const PointerRecord& e) override;

protected:
    /** The picture point of a view position: (x / zoom - offset x / zoom, ...), pressure 1. */
    KwStrokePoint toPicturePoint (juce::Point<int> viewPoint) const;

    /** The picture point of an event (whole view pixels), passed through the callback's mapPoint. */
    KwStrokePoint mappedPoint (const PointerRecord& e) const;

    /** Stamps one dab at p for an event of the given pressure into the callback's mask.
        @returns false when there is no callback or no mask (nothing stamped)
    */
    bool stampDab (const KwStrokePoint& p, float pressure);

    /** Asks the controller to render rect (mask pixels) now, when there is a controller. */
    void renderNow (const KwFloatRect& rect);

    /** Repaints the old and new cursor areas and stores the new pointer position. */
    void moveCursorTo (juce::Point<float> viewPoint);

    /** How many pointers are down on the canvas (0 without one). */
    int pointerCount() const;

    /** Rebuilds the brush from diameter, softness and opacity. */
    void rebuildBrush();

    /** Draws the cursor picture (or the ring in its place) around the last pointer position. */
    void paintCursor (juce::Graphics& g);

    /** The view pixels a cursor area reaches beyond its point: picture side x 0.25 + 1. */
    float cursorExtent() const noexcept { return (float) cursorSide * 0.25f + 1.0f; }

    bool hasLastMousePoint() const noexcept { return lastMousePoint.x != -1000.0f && lastMousePoint.y != -1000.0f; }

    std::unique_ptr<KwBrush> brush;
    /** The prepared stamp of the brush's dab, kept while the dab stays (dabs of a stroke share it). */
    std::unique_ptr<DabStamp> stamp;
    const KwImageAlphaByte* stampedDab = nullptr;
    KwStrokePoint currentPoint;
    KwFloatRect strokeBounds;
    KwStrokePoint lastMousePoint { -1000.0f, -1000.0f };
    bool twoFingerGesture = false;
    bool pressed = false;

private:
    KwBrushToolCallback* callback = nullptr;
    bool scaleWithView = false;
    juce::Image cursorPicture;
    int cursorSide = 0;
    bool outlineCursor = true;
    float opacity = 0.5f;
    float diameter = 40.0f;
    float softness = 1.0f;
    const bool erase;
    bool hideMaskOverlay = false;
    bool dabPlacedWhileDragging = false;

    void paintMaskOverlay (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwBrushTool)
};
