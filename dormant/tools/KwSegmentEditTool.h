#pragma once

#include "canvas/KwTool.h"
#include "dormant/items/KwSegment.h"

#include <vector>

/** The pointer handling that the segment and crease tools share, over a list of segments the
    owner holds (picture pixels): a press chooses a button beside the selected segment, one of
    its ends or its body, or selects the segment under it; dragging in empty space creates a
    segment, dragging an end reshapes it, dragging the body moves it; a click in empty space
    toggles the hidden flag (presses ignore the segments while it is set). A second pointer runs
    the base tool's two-finger handling instead.

    Subclasses give the list and the owner's notices, and may add buttons and what they do.
    Message thread only.
*/
class KwSegmentEditTool : public KwTool
{
public:
    KwSegmentEditTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    ~KwSegmentEditTool() override;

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

    /** selected = index, then the owner's segmentSelected (index). */
    virtual void selectSegment (int index);

    /** The owner's segmentChanged (selected). */
    virtual void notifySegmentChanged();

    int getSelected() const noexcept { return selected; }
    int getMode() const noexcept { return mode; }
    bool isHidden() const noexcept { return hidden; }

protected:
    /** The segments edited in place (not owned), or null: then the tool edits nothing. */
    virtual std::vector<KwSegment>* editedSegments() const = 0;

    /** Tell the owner that the segment at index (-1: none) was selected, or changed. */
    virtual void tellSegmentSelected (int index) = 0;
    virtual void tellSegmentChanged (int index) = 0;

    /** The button mode (SegmentToolShared::Mode) of a press at the view point at on the buttons of
        the selected segment, whose midpoint is m (view pixels); noEdit when no button is hit.
    */
    virtual int buttonAt (juce::Point<float> m, juce::Point<int> at) const = 0;

    /** The mode of a press on the selected segment's ends or body (picture pixels). */
    virtual int endOrBodyAt (const KwSegment& segment, const KwStrokePoint& press, float zoom) const;

    /** A drag in empty space appended a segment (now selected). */
    virtual void segmentAppended() {}

    /** Whether a release may edit at all (the list is there by then). */
    virtual bool releaseEdits() const { return true; }

    /** Removes the segment at index (in range) from the owner's lists. */
    virtual void removeSegmentAt (int index);

    /** A release after a press on a button other than delete (the selection is valid). */
    virtual void buttonReleased (int buttonMode) { (void) buttonMode; }

    bool hasSelection() const;

    bool hidden = false;
    int selected = -1;
    int mode = -1;
    bool dragged = false;
    KwSegment beforeCopy;

private:
    bool gesture = false;
    KwStrokePoint lastDragPoint;
    KwStrokePoint pressPoint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwSegmentEditTool)
};
