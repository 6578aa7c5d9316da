#include "dormant/tools/KwSegmentTool.h"

#include "dormant/tools/SegmentToolShared.h"
#include "dormant/tools/ToolPointers.h"
#include "layers/LayerCallback.h"

using namespace SegmentToolShared;

KwSegmentTool::KwSegmentTool (const juce::String& name, const juce::Image& normal, const juce::Image& over,
                              const juce::Image& down, KwSegmentToolCallback* owner)
    : KwTool (name, normal, over, down), callback (owner)
{
}

KwSegmentTool::~KwSegmentTool()
{
    deleteAllChildren();
}

bool KwSegmentTool::hasSelection() const
{
    auto* list = segments();
    return list != nullptr && juce::isPositiveAndBelow (selected, (int) list->size());
}

void KwSegmentTool::selectSegment (int index)
{
    selected = index;

    if (callback != nullptr)
        callback->segmentSelected (index);
}

void KwSegmentTool::notifySegmentChanged()
{
    if (callback != nullptr)
        callback->segmentChanged (selected);
}

void KwSegmentTool::addSegment (const KwStrokePoint& first, const KwStrokePoint& second)
{
    auto* list = segments();

    if (list == nullptr)
        return;

    list->emplace_back (first, second);
    selected = (int) list->size() - 1;
    notifySegmentChanged();
    repaintCanvas();
}

void KwSegmentTool::deleteSegment()
{
    if (! hasSelection())
        return;

    auto* list = segments();
    list->erase (list->begin() + selected);
    selected = (int) list->size() - 1;
    notifySegmentChanged();
    repaintCanvas();
}

void KwSegmentTool::setActive (bool shouldBeActive)
{
    KwTool::setActive (shouldBeActive);

    if (shouldBeActive)
    {
        if (auto* list = segments(); list != nullptr && ! hasSelection())
            selected = (int) list->size() - 1;

        hidden = false;
    }
}

bool KwSegmentTool::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool deleting = key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey;

    if (deleting && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && hasSelection())
    {
        auto* list = segments();
        list->erase (list->begin() + selected);
        selectSegment ((int) list->size() - 1);
        notifySegmentChanged();
        repaintCanvas();
    }

    return false;
}

//==============================================================================
void KwSegmentTool::canvasMouseDown (const PointerRecord& e)
{
    auto* view = getCanvas();

    if (view == nullptr)
        return;

    if (view->getPointerCount() == 2)
    {
        gesture = true;
        KwTool::canvasMouseDown (e);
        return;
    }

    auto* list = segments();

    if (view->getPointerCount() != 1 || gesture || list == nullptr)
        return;

    mode = noEdit;
    dragged = false;
    pressPoint = lastDragPoint = ToolPointers::picturePoint (*view, e);

    if (hidden)
        return;

    if (hasSelection())
    {
        auto& segment = (*list)[(size_t) selected];
        beforeCopy = segment;

        if (hitsButton (deleteButtonCentre (midpointInView (*view, segment)), e.getPosition()))
        {
            mode = deleteButton;
            return;
        }

        segment.updateGeometry();
        mode = chooseEndOrBody (segment, pressPoint, view->getZoom(), false, hitRadius);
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

void KwSegmentTool::canvasMouseDrag (const PointerRecord& e)
{
    auto* view = getCanvas();

    if (view == nullptr)
        return;

    if (view->getPointerCount() == 2)
    {
        KwTool::canvasMouseDrag (e);
        return;
    }

    auto* list = segments();

    if (gesture || list == nullptr || mode == deleteButton)
        return;

    dragged = true;
    const auto pointer = ToolPointers::picturePoint (*view, e);
    auto area = hasSelection() ? areaAround (*view, (*list)[(size_t) selected].mPt1, (*list)[(size_t) selected].mPt2)
                               : areaAround (*view, pressPoint, pointer);

    if (! hidden && (hasSelection() || mode == noEdit))
        dragStep (*list, selected, mode, pressPoint, pointer, lastDragPoint);

    if (hasSelection())
        area = area.getUnion (areaAround (*view, (*list)[(size_t) selected].mPt1, (*list)[(size_t) selected].mPt2));

    lastDragPoint = pointer;
    view->repaintViewArea (area);
}

void KwSegmentTool::canvasMouseUp (const PointerRecord& e)
{
    auto* view = getCanvas();

    if (view == nullptr)
        return;

    const int others = ToolPointers::othersDown (*view, e);
    auto* list = segments();

    if (others == 0 && ! gesture && list != nullptr)
    {
        const auto release = ToolPointers::picturePoint (*view, e);

        if (mode == noEdit)
        {
            hidden = ! hidden;
            repaintCanvas();
        }
        else if (mode == firstEnd || mode == secondEnd)
        {
            notifySegmentChanged();
        }
        else if (mode == moveSegment)
        {
            if (std::hypot (release.x - pressPoint.x, release.y - pressPoint.y) >= 5.0f)
                notifySegmentChanged();
        }
        else if (mode == deleteButton && hasSelection())
        {
            list->erase (list->begin() + selected);
            selectSegment ((int) list->size() - 1);
            notifySegmentChanged();
        }
    }

    if (others == 1)
        KwTool::canvasMouseUp (e);
    else if (others == 0)
        gesture = false;

    mode = released;
    dragged = false;
    repaintCanvas();
}

void KwSegmentTool::paintOverlay (juce::Graphics& g, juce::Rectangle<int>)
{
    auto* view = getCanvas();
    auto* owner = getController();
    auto* list = segments();

    if (view == nullptr || list == nullptr || (hidden && hideEnabled)
         || (owner != nullptr && owner->isRenderRunning() && ! drawWhileRendering))
        return;

    juce::Graphics::ScopedSaveState state (g);
    paintSegments (g, *view, *list, selected);

    if (hasSelection() && ! dragged)
        SegmentToolShared::paintButton (g, "butn_close", deleteButtonCentre (midpointInView (*view, (*list)[(size_t) selected])));
}
