#pragma once

#include "canvas/KwTool.h"
#include "dormant/tools/KwColorBrushToolCallback.h"
#include "imaging/brushes/KwBrush.h"
#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/pixels/KwFloatRect.h"

/** The colour brush: paints a solid colour, or erases to transparency, straight into an RGBA
    picture its owner supplies, with the brush tool's stroke logic (a dab at the press, one every
    spacing pixels along a drag, a closing dab at the release of a press that never reached the
    spacing) and a render of each event's rectangle. Its cursor is a mouse cursor made from the
    dab at the canvas's zoom; while pressing it shows the target picture over the canvas.

    The owner supplies the brush (setBrush; not owned) and the callback. Without a callback, a
    target picture or a brush no dab is stamped. Message thread only.
*/
class KwColorBrushTool : public KwTool
{
public:
    /** The largest side of a mouse-cursor picture the system takes; a larger dab hides the
        mouse cursor and shows its ring as drawn overlay instead.
    */
    static constexpr int maxCursorSide = 128;

    /** @param erase  true for the erasing tool, false for the painting one */
    KwColorBrushTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down, bool erase);
    ~KwColorBrushTool() override;

    void setCallback (KwColorBrushToolCallback* newCallback) noexcept { callback = newCallback; }
    KwColorBrushToolCallback* getCallback() const noexcept { return callback; }

    /** The brush to stamp with (not owned; must outlive its use here), or null. */
    void setBrush (KwBrush* newBrush) noexcept { brush = newBrush; }
    KwBrush* getBrush() const noexcept { return brush; }

    /** The colour painted (packed: alpha | red << 8 | green << 16 | blue << 24). */
    void setPaintColour (std::uint32_t colour) noexcept { paintColour = colour; }
    std::uint32_t getPaintColour() const noexcept { return paintColour; }

    bool isEraser() const noexcept { return erase; }

    /** Hides the target picture drawn over the canvas while pressing. */
    void setHideOverlay (bool shouldHide) noexcept { hideOverlay = shouldHide; }

    /** The union of the dab rectangles of the current (or last) press, in target pixels. */
    const KwFloatRect& getStrokeBounds() const noexcept { return strokeBounds; }

    /** True while the ring is drawn as overlay because the dab is too large for a mouse cursor. */
    bool drawsRingOverlay() const noexcept { return ringOverlaySide > 0; }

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
    void canvasMouseEnter (const PointerRecord&) override {}
    void canvasMouseExit (const PointerRecord&) override {}

private:
    KwColorBrushToolCallback* callback = nullptr;
    KwBrush* brush = nullptr;
    KwStrokePoint currentPoint;
    KwFloatRect strokeBounds;
    bool twoFingerGesture = false;
    std::uint32_t paintColour = 0xffffffffu;
    const bool erase;
    bool hideOverlay = false;
    bool pressed = false;
    bool dabPlacedWhileDragging = false;
    int ringOverlaySide = 0;
    juce::Point<float> lastPointer { -1000.0f, -1000.0f };

    KwStrokePoint mappedPoint (const PointerRecord& e) const;
    int dabWidth() const;
    bool stampDab (const KwStrokePoint& p);
    void renderNow (const KwFloatRect& rect);
    void trackPointer (juce::Point<float> viewPoint);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwColorBrushTool)
};
