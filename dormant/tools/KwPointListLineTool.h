#pragma once

#include "canvas/KwTool.h"
#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/pixels/KwFloatRect.h"

#include <vector>

/** The owner of a point-list line tool: one call per press. */
class KwPointListLineToolCallback
{
public:
    virtual ~KwPointListLineToolCallback() = default;

    /** A click without movement, released at point (picture pixels). */
    virtual void pointClicked (const KwStrokePoint& point, bool ownerFlag) = 0;

    /** A drawn line, resampled to a 10-pixel step (picture pixels). */
    virtual void lineDrawn (const std::vector<KwStrokePoint>& points, bool ownerFlag) = 0;
};

/** A canvas tool that records a freehand line as a dense point list in picture pixels (one point
    a picture pixel), shows it while it is drawn and hands it to its owner on release resampled to
    a 10-pixel step, or, for a click, the release point alone. It draws nothing into the picture.

    The line shown during the drag is stroked incrementally: each paint turns only the points added
    since the last one into outlines, appended to two kept paths (view pixels, so they do not
    follow a zoom during the drag). Message thread only.
*/
class KwPointListLineTool : public KwTool
{
public:
    KwPointListLineTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                         const juce::Image& down);
    ~KwPointListLineTool() override;

    /** The owner (not owned); must be set before the first release. */
    KwPointListLineToolCallback* callback = nullptr;

    /** Passed unchanged to the owner with every result. */
    bool ownerFlag = false;

    /** Render the line's area through the controller during the drag instead of repainting. */
    bool renderWhileDrawing = false;

    void viewChanged() override {}

    /** The base's behaviour, then viewChanged. */
    void setActive (bool shouldBeActive) override;

    /** While a line is drawn (not in render-while-drawing mode, not during a pinch, with a
        picture): the trails (grey 3-pixel under white 2-pixel strokes) and 10 x 10 rings on the
        first and the last point.
    */
    void paintOverlay (juce::Graphics& g, juce::Rectangle<int> pictureViewRect) override;

    using KwTool::canvasMouseUp;
    using KwTool::canvasMouseMove;
    using KwTool::canvasMouseDown;
    using KwTool::canvasMouseDrag;
    using KwTool::canvasMouseEnter;
    using KwTool::canvasMouseExit;
    void canvasMouseUp (const PointerRecord& e) override;
    void canvasMouseMove (const PointerRecord&) override {}
    void canvasMouseDown (const PointerRecord& e) override;
    void canvasMouseDrag (const PointerRecord& e) override;
    void canvasMouseEnter (const PointerRecord&) override {}
    void canvasMouseExit (const PointerRecord&) override {}

    /** The line being drawn (or the last one), picture pixels. */
    const std::vector<KwStrokePoint>& getPoints() const noexcept { return points; }

    /** The area the line covers, picture pixels. */
    const KwFloatRect& getBounds() const noexcept { return bounds; }

    const KwStrokePoint& getCurrentPoint() const noexcept { return currentPoint; }

private:
    KwStrokePoint currentPoint;
    KwFloatRect bounds;
    std::vector<KwStrokePoint> points;
    juce::Path outerTrail, innerTrail;
    int trailLength = 0;
    bool gesture = false;
    bool pressed = false;

    void showArea (const KwFloatRect& area);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwPointListLineTool)
};
