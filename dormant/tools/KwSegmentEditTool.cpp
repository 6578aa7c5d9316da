/*
 * Runs the press, drag and release cycle for a tool that edits an ordered list of segments,
 * leaving notices, button tests and extra records to virtual methods of a subclass. The press
 * chooses a mode, the drag applies it to the list in place, and the release acts on it once and
 * sets it to released. The selection is only an index into a list owned elsewhere, so these
 * handlers ask hasSelection again before they use it as a subscript.
 */
#include "dormant/tools/KwSegmentEditTool.h"

#include "dormant/tools/SegmentToolShared.h"
#include "dormant/tools/ToolPointers.h"

#include <cmath>

using namespace SegmentToolShared;

KwSegmentEditTool::KwSegmentEditTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                                      const juce::Image& down)
    : KwTool (name, normal, over, down)
{
}

KwSegmentEditTool::~KwSegmentEditTool() = default;

bool KwSegmentEditTool::hasSelection() const
{
    auto* list = editedSegments();
    return list != nullptr && juce::isPositiveAndBelow (selected, (int) list->size());
}

void KwSegmentEditTool::selectSegment (int index)
{
    selected = index;
    tellSegmentSelected (index);
}

void KwSegmentEditTool::notifySegmentChanged()
{
    tellSegmentChanged (selected);
}

int KwSegmentEditTool::endOrBodyAt (const KwSegment& segment, const KwStrokePoint& press, float zoom) const
{
    return chooseEndOrBody (segment, press, zoom, false, hitRadius);
}

// Needs a list and a valid index. A subclass with a parallel list must override this to remove
// both entries, or the two fall out of step.
void KwSegmentEditTool::removeSegmentAt (int index)
{
    auto* list = editedSegments();
    list->erase (list->begin() + index);
}

//==============================================================================
void KwSegmentEditTool::canvasMouseDown (const PointerRecord& e)
{
    auto* view = ToolPointers::ownPress (*this, e, gesture);
    auto* list = editedSegments();

    if (view == nullptr || list == nullptr)
        return;

    // Set before the hidden test: a press while the segments are hidden keeps noEdit, which lets
    // its release show them again.
    mode = noEdit;
    dragged = false;
    pressPoint = lastDragPoint = ToolPointers::picturePoint (*view, e);

    if (hidden)
        return;

    if (hasSelection())
    {
        auto& segment = (*list)[(size_t) selected];
        beforeCopy = segment;
        mode = buttonAt (midpointInView (*view, segment), e.getPosition());

        // A press on a button acts at its release and repaints nothing now.
        if (mode != noEdit)
            return;

        segment.updateGeometry();
        mode = endOrBodyAt (segment, pressPoint, view->getZoom());
    }

    if (mode == noEdit)
    {
        const int found = findSegmentAt (*list, pressPoint, view->getZoom());

        if (found >= 0)
        {
            selectSegment (found);
            mode = selectionChanged;
        }
    }

    repaintCanvas();
}

void KwSegmentEditTool::canvasMouseDrag (const PointerRecord& e)
{
    auto* view = ToolPointers::ownDrag (*this, e);

    if (view == nullptr)
        return;

    auto* list = editedSegments();

    if (gesture || list == nullptr || mode == deleteButton || mode == duplicateButton || mode == editButton)
        return;

    dragged = true;
    const auto pointer = ToolPointers::picturePoint (*view, e);
    // The area is taken before and after the step, so the repaint covers both where the segment
    // was and where it is now.
    auto area = hasSelection() ? areaAround (*view, (*list)[(size_t) selected].mPt1, (*list)[(size_t) selected].mPt2)
                               : areaAround (*view, pressPoint, pointer);

    // segmentAppended runs at once, so a subclass can add its own record before the lists are used
    // again.
    if (! hidden && (hasSelection() || mode == noEdit))
        if (dragStep (*list, selected, mode, pressPoint, pointer, lastDragPoint))
            segmentAppended();

    if (hasSelection())
        area = area.getUnion (areaAround (*view, (*list)[(size_t) selected].mPt1, (*list)[(size_t) selected].mPt2));

    lastDragPoint = pointer;
    view->repaintViewArea (area);
}

void KwSegmentEditTool::canvasMouseUp (const PointerRecord& e)
{
    auto* view = getCanvas();

    if (view == nullptr)
        return;

    const int others = ToolPointers::othersDown (*view, e);
    auto* list = editedSegments();

    if (others == 0 && ! gesture && list != nullptr && releaseEdits())
    {
        const auto release = ToolPointers::picturePoint (*view, e);

        switch (mode)
        {
            case noEdit:
                hidden = ! hidden;
                repaintCanvas();
                break;

            case firstEnd:
            case secondEnd:
                notifySegmentChanged();
                break;

            // A short move stays in the list but is not announced: an offset of (3, 3) is about
            // 4.2 picture pixels, while (3, 4) is 5 and counts.
            case moveSegment:
                if (std::hypot (release.x - pressPoint.x, release.y - pressPoint.y) >= 5.0f)
                    notifySegmentChanged();
                break;

            // The last remaining segment becomes selected: deleting one of three selects index 1,
            // deleting the only one gives -1. The notice then carries that new index, not the
            // removed one.
            case deleteButton:
                if (hasSelection())
                {
                    removeSegmentAt (selected);
                    selectSegment ((int) list->size() - 1);
                    notifySegmentChanged();
                }
                break;

            case duplicateButton:
            case editButton:
                buttonReleased (mode);
                break;

            case selectionChanged:
            case released:
            default:
                break;
        }
    }

    ToolPointers::endRelease (*this, e, others, gesture);

    // Another release without a new press now meets the released case and edits nothing.
    mode = released;
    dragged = false;
    repaintCanvas();
}
