#pragma once

#include "dormant/tools/KwBrushLineToolCallback.h"
#include "dormant/tools/KwBrushTool.h"

#include <vector>

/** The stroke-recording brush: turns the pointer's path into evenly spaced points (every
    spacing pixels, with the pointer's pressure, orientation and tilt), hands each new segment to
    its owner to draw and gives the owner the whole list when the press ends, so the owner can keep
    the stroke as a KwStroke and replay it at any size. A press that never reaches the spacing
    records one point at the release, with the largest pressure seen during the press.

    It keeps the brush tool's brush, cursor and spacing, and also takes a stroke from code through
    beginStrokeAt, continueStrokeAt and endStrokeAt. Without an owner nothing is drawn or reported.
    Message thread only.
*/
class KwBrushLineTool : public KwBrushTool
{
public:
    KwBrushLineTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down, bool erase);
    ~KwBrushLineTool() override;

    /** The owner (not owned), or null. */
    void setLineCallback (KwBrushLineToolCallback* newCallback) noexcept { lineCallback = newCallback; }
    KwBrushLineToolCallback* getLineCallback() const noexcept { return lineCallback; }

    /** The points of the current (or last) stroke, picture pixels. */
    const std::vector<KwStrokePoint>& getPoints() const noexcept { return points; }

    /** Empties the point list (the owners reset it). */
    void clearPoints() noexcept { points.clear(); }

    //==============================================================================
    void setActive (bool shouldBeActive) override;
    void paintOverlay (juce::Graphics& g, juce::Rectangle<int> pictureViewRect) override;

    void beginStrokeAt (juce::Point<int> viewPoint) override;
    void continueStrokeAt (juce::Point<int> viewPoint) override;
    void endStrokeAt (juce::Point<int> viewPoint) override;

    using KwBrushTool::canvasMouseUp;
    using KwBrushTool::canvasMouseDown;
    using KwBrushTool::canvasMouseDrag;
    void canvasMouseUp (const PointerRecord& e) override;
    void canvasMouseDown (const PointerRecord& e) override;
    void canvasMouseDrag (const PointerRecord& e) override;

private:
    KwBrushLineToolCallback* lineCallback = nullptr;
    std::vector<KwStrokePoint> points;
    bool moved = false;

    /** The picture point of a view position with the event's pen data. */
    KwStrokePoint penPoint (juce::Point<int> viewPoint, const PointerRecord& e) const;

    /** The spacing for the current dab. */
    float spacing() const;

    /** Draws and appends the spaced points from the current point towards target, each with
        the pen data of pen; grows area by their rectangles.
        @returns whether something was drawn
    */
    bool appendSpacedPoints (const KwStrokePoint& target, const KwStrokePoint& pen, KwFloatRect& area);

    void drawSegment (const KwStrokePoint& point, const KwStrokePoint& previous);
    bool wantsRender() const { return lineCallback != nullptr && lineCallback->wantsRegionRender(); }
    /** A point's rectangle: dab width / 2 + 3 pixels around it. */
    KwFloatRect rectOf (const KwStrokePoint& p) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwBrushLineTool)
};
