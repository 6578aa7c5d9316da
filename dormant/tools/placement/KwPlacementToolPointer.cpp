// Pointer editing of KwPlacementTool: press, drag steps, release.

#include "dormant/tools/placement/KwPlacementTool.h"

#include "dormant/items/GeometryHelpers.h"
#include "dormant/tools/placement/PlacementToolHelpers.h"
#include "layers/LayerCallback.h"

#include <algorithm>
#include <cmath>

using namespace PlacementToolHelpers;

namespace
{
    // Indexed by the edge number that edgeMidpoint takes. The order differs from the enum values
    // (edge 2 is dragLeftEdge, 23), so a mode can't be computed as 20 + edge.
    const int edgeModes[4] = { dragTopEdge, dragBottomEdge, dragLeftEdge, dragRightEdge };
}

//==============================================================================
void KwPlacementTool::canvasMouseDown (const PointerRecord& e)
{
    auto* c = getCanvas();

    if (c == nullptr || callback == nullptr)
        return;

    const int sources = c->getPointerCount();

    if (sources == 2)
    {
        // Stays set until the last pointer is released, so a finger left on the canvas after the
        // gesture can't start dragging items.
        twoFingerGesture = true;
        KwTool::canvasMouseDown (e);
        return;
    }

    if (twoFingerGesture || sources != 1)
        return;

    dragMode = dragNone;
    // Must be stored before hitTestItems, which measures its handle distances from this point.
    pressViewPoint = e.position;
    const auto p = c->viewToImage (e.position);
    lastPicturePoint = p;
    const auto items = callback->getItems (*this);

    // A press on empty canvas starts a marquee and leaves the selection alone until the release.
    if (allowMarquee && ! hitTestItems (p))
    {
        dragMode = dragMarquee;
        marqueeStart = marqueeEnd = p;
        return;
    }

    const auto selectedCount = getSelectedItems().size();
    // Without Ctrl the group is edited once two items are selected. With Ctrl one selected item is
    // enough, since the click then adds or removes an item. Ctrl with nothing selected takes the
    // single path and selects exclusively.
    const bool groupMode = allowMultipleSelection
                        && ((! e.ctrlDown && selectedCount >= 2) || (e.ctrlDown && selectedCount >= 1));

    if (! groupMode)
    {
        bool found = false;
        pressSingle (e, items, found);

        if (! found)
        {
            if (auto* item = topmostUnder (p, items))
            {
                selectItem (item, false);
                // Copied after selectItem, so both copies carry the new selection flag.
                itemAtPress = *item;
                previousItem = *item;
            }
            else if (toggleSelectionOnEmptyClick)
            {
                // -2 means that no index has been remembered yet. Clicks on empty canvas then
                // alternate: with item 2 active, the first stores 2 and deselects, the next
                // selects item 2 again, or item 0 if the list has become too short for that index.
                if (rememberedIndex == -2)
                    rememberedIndex = activeIndex;

                if (activeIndex < 0 && ! items.empty())
                {
                    const int index = juce::isPositiveAndBelow (rememberedIndex, (int) items.size()) ? rememberedIndex : 0;
                    selectItem (items[(size_t) index], false);
                    activeIndex = index;
                }
                else
                {
                    rememberedIndex = activeIndex;
                    activeIndex = -1;
                    selectItem (nullptr, false);
                }
            }

            c->repaintWholeView();
        }
    }
    else if (e.ctrlDown)
    {
        KwPlacement* hit = nullptr;

        // A selected item under the pointer is preferred even when an unselected one lies on top
        // of it, so Ctrl-click first removes the selected item; only when none is hit does the
        // topmost item get toggled.
        for (auto* item : items)
            if (item->isSelected && covers (*item, p))
            {
                hit = item;
                break;
            }

        if (hit != nullptr)
            selectItem (hit, true);
        else
            selectUnderPointer (e, items);
    }
    else
    {
        pressGroup (e, items);
    }

    marqueeStart = lastPicturePoint;
    // Taken after the selection has settled and in getSelectedItems order, because dragGroup pairs
    // snapshot i with selected item i.
    pressSnapshots.clear();

    for (auto* item : getSelectedItems())
        pressSnapshots.push_back (*item);
}

// Looks for a handle, button or body under the pointer among the selected items only, topmost
// first. On a hit it sets dragMode and activeIndex and leaves the press values that dragSingle
// works from; otherwise found stays false and the caller selects by position.
void KwPlacementTool::pressSingle (const PointerRecord& e, const std::vector<KwPlacement*>& items, bool& found)
{
    const auto p = lastPicturePoint;
    const auto v = e.position;

    for (auto it = items.rbegin(); it != items.rend(); ++it)
    {
        auto& item = **it;
        item.updateCorners();

        if (! item.isSelected)
            continue;

        // itemAtPress stays fixed for the comparison at release, while previousItem moves on with
        // every reported drag step.
        itemAtPress = item;
        previousItem = item;
        int mode = dragNone;

        // The order decides where targets overlap, as they do on a small item. The close button is
        // tested twice: closely before the corners, so that its middle stays clickable, and with
        // the full handle radius only after the corners and edges have missed.
        if (viewDistance (v, item.center) < handleRadius)
            mode = dragMove;
        else if (showCloseButton && v.getDistanceFrom (getItemButtonPosition (item, 0)) < 7.5f)
            mode = dragCloseButton;
        else if (viewDistance (v, item.corner0) < handleRadius) mode = dragCorner0;
        else if (viewDistance (v, item.corner2) < handleRadius) mode = dragCorner2;
        else if (viewDistance (v, item.corner3) < handleRadius) mode = dragCorner3;
        else if (viewDistance (v, item.corner1) < handleRadius) mode = dragCorner1;

        if (mode == dragNone && showEdgeHandles)
            for (int edge = 0; edge < 4 && mode == dragNone; ++edge)
            {
                const auto m = edgeMidpoint (item, edge);
                if (viewDistance (v, KwStrokePoint (m.x, m.y)) < handleRadius)
                    mode = edgeModes[edge];
            }

        if (mode == dragNone)
        {
            if (showCloseButton && v.getDistanceFrom (getItemButtonPosition (item, 0)) < handleRadius)
                mode = dragCloseButton;
            else if (showEditButton && v.getDistanceFrom (getItemButtonPosition (item, 1)) < handleRadius)
                mode = dragEditButton;
            else if (showCloneButton && v.getDistanceFrom (getItemButtonPosition (item, 2)) < handleRadius)
                mode = dragCloneButton;
            else if (covers (item, p))
                mode = dragMove;
        }

        orientationAtPress = (float) item.orientation;
        angleAtPress = angleAbout (p, item.center);
        // Kept so that the item doesn't jump to the pointer. With the centre at (100,80) and a
        // press at (90,75) the offset is (10,5), and dragging to (120,75) gives the centre
        // (130,80).
        moveOffset = { item.center.x - p.x, item.center.y - p.y };
        lastDistance = p.getDistanceFrom ({ item.center.x, item.center.y });

        if (mode != dragNone)
        {
            dragMode = mode;
            activeIndex = indexOf (items, &item);
            found = true;
            return;
        }
    }
}

// Decides what a press does to a selection of two or more: a drag of the shared frame by corner,
// edge, close button or body, or a new selection when the press misses all of them. The copies of
// the frame are the reference for dragGroup and for the comparison at release.
void KwPlacementTool::pressGroup (const PointerRecord& e, const std::vector<KwPlacement*>& items)
{
    auto& f = selectionFrame;
    f.updateCorners();
    frameAtPress = f;
    previousFrame = f;

    const auto v = e.position;
    const auto p = lastPicturePoint;
    const float d0 = viewDistance (v, f.corner0), d1 = viewDistance (v, f.corner1);
    const float d2 = viewDistance (v, f.corner2), d3 = viewDistance (v, f.corner3);
    const float dc = viewDistance (v, f.center);
    const float db = v.getDistanceFrom (getItemButtonPosition (f, 0));

    bool nearEdge = false;
    for (int edge = 0; edge < 4; ++edge)
    {
        const auto m = edgeMidpoint (f, edge);
        nearEdge = nearEdge || viewDistance (v, KwStrokePoint (m.x, m.y)) < handleRadius;
    }

    const bool nearCorner = std::min ({ d0, d1, d2, d3 }) < handleRadius;

    if (! (db < handleRadius || nearCorner || nearEdge || covers (f, p)))
    {
        selectUnderPointer (e, items);
        return;
    }

    float n = std::min ({ 5000.0f, d0, d1, d2, d3 });

    // When the frame's diagonal is under 50 view pixels the corner handles crowd the centre. A
    // press nearer to the centre than to any corner then takes n away from the corners, so the
    // group can still be moved.
    if (toView (f.corner0).getDistanceFrom (toView (f.corner3)) < 50.0f && dc <= n)
        n = dc;

    if (db < 7.0f)
    {
        dragMode = dragCloseButton;
        return;
    }

    // n is a copy of one of the distances, so comparing for equality tells whether a corner or the
    // centre won.
    if (! nearCorner || (n != d0 && n != d1 && n != d2 && n != d3))
    {
        if (showEdgeHandles && showFrameHandles)
            for (int edge = 0; edge < 4; ++edge)
            {
                const auto m = edgeMidpoint (f, edge);
                if (viewDistance (v, KwStrokePoint (m.x, m.y)) < handleRadius)
                {
                    dragMode = edgeModes[edge];
                    return;
                }
            }

        if (db < handleRadius)
            dragMode = dragCloseButton;
        else if (covers (f, p))
            dragMode = dragMove;
        else
            selectUnderPointer (e, items);

        return;
    }

    angleAtPress = angleAbout (p, f.center);
    lastDistance = p.getDistanceFrom ({ f.center.x, f.center.y });
    orientationAtPress = (float) f.orientation;
    // nearCorner holds here, so if 0, 2 and 3 are out of reach it must be corner 1. All four
    // corner modes scale and turn alike.
    dragMode = d0 < handleRadius ? dragCorner0 : d2 < handleRadius ? dragCorner2 : d3 < handleRadius ? dragCorner3 : dragCorner1;
}

// Changes the selection without choosing a drag mode: Ctrl toggles the topmost item, a plain click
// selects it alone. A miss deselects only for a plain click with toggleSelectionOnEmptyClick;
// otherwise nothing changes.
void KwPlacementTool::selectUnderPointer (const PointerRecord& e, const std::vector<KwPlacement*>& items)
{
    dragMode = dragNone;

    if (auto* item = topmostUnder (lastPicturePoint, items))
    {
        selectItem (item, e.ctrlDown);
    }
    else if (! e.ctrlDown && toggleSelectionOnEmptyClick)
    {
        activeIndex = -1;
        selectItem (nullptr, false);
    }
    else
    {
        return;
    }

    if (auto* c = getCanvas())
        c->repaintWholeView();
}

//==============================================================================
void KwPlacementTool::canvasMouseDrag (const PointerRecord& e)
{
    auto* c = getCanvas();

    if (c == nullptr || callback == nullptr)
        return;

    const int sources = c->getPointerCount();

    if (twoFingerGesture || sources != 1)
    {
        if (sources == 2)
            KwTool::canvasMouseDrag (e);

        return;
    }

    const auto p = c->viewToImage (e.position);
    const float z = zoom();

    if (dragMode == dragMarquee)
    {
        KwFloatRect before (std::min (marqueeStart.x, marqueeEnd.x), std::min (marqueeStart.y, marqueeEnd.y),
                            std::max (marqueeStart.x, marqueeEnd.x), std::max (marqueeStart.y, marqueeEnd.y));
        // The margin is 50 view pixels, converted to picture pixels: 25 at zoom 2. The old area is
        // included so that the previous marquee is erased.
        before.expand (50.0f / z);
        marqueeEnd = p;
        KwFloatRect after (std::min (marqueeStart.x, marqueeEnd.x), std::min (marqueeStart.y, marqueeEnd.y),
                           std::max (marqueeStart.x, marqueeEnd.x), std::max (marqueeStart.y, marqueeEnd.y));
        after.expand (50.0f / z);
        repaintPictureRect (unite (before, after));
        return;
    }

    const auto items = callback->getItems (*this);
    const auto selected = getSelectedItems();

    // One item needs the index set by its press; a group is dragged through the frame and needs
    // none.
    if (selected.size() == 1 && activeIndex != -1)
        dragSingle (e, p, items);
    else if (selected.size() >= 2)
        dragGroup (e, p, items);
}

// Applies one drag step to the only selected item, lets the constraints correct it, then reports
// and redraws it. The caller must have checked that exactly one item is selected, since the
// pointer found below is used without a test.
void KwPlacementTool::dragSingle (const PointerRecord& e, juce::Point<float> p, const std::vector<KwPlacement*>& items)
{
    auto* c = getCanvas();

    if (dragMode == dragNone || dragMode == dragPictureTool12)
    {
        c->repaintWholeView();
        return;
    }

    KwPlacement* itemPtr = nullptr;
    for (auto* candidate : items)
        if (candidate->isSelected)
            itemPtr = candidate;

    activeIndex = indexOf (items, itemPtr);
    auto& item = *itemPtr;
    item.updateCorners();
    const auto before = item.boundingBox();
    // The state before this step, which the constraints compare against. They are asked in order
    // until one returns true.
    const KwPlacement copy (item);

    if (isCornerMode (dragMode))
    {
        const float a = angleAbout (p, item.center);
        const float d = p.getDistanceFrom ({ item.center.x, item.center.y });
        const float f = cornerScaleFactor (d, std::max (item.scale.x, item.scale.y));
        // Must follow cornerScaleFactor, which divides by the old value: going from 50 to 60 gives
        // 1.2, so 200 x 100 becomes 240 x 120. It is updated with Shift down as well, so that
        // releasing Shift doesn't make the size jump.
        lastDistance = d;

        if (! e.shiftDown)
        {
            item.scale.x *= f;
            item.scale.y *= f;
        }

        // Measured from the press, not from the last step, so rounding doesn't add up. An
        // orientation of 0.1 pressed at angle 0.5 and now at 0.8 becomes 0.4.
        item.orientation = orientationAtPress - (angleAtPress - a);
        item.updateCorners();

        for (auto* con : constraints)
            if (con->constrainTransform (item, copy))
                break;
    }
    else if (isEdgeMode (dragMode))
    {
        const auto minimum = callback->getMinimumSize();
        item.resizeFromHandle (resizeHandleForEdge (dragMode), { p.x, p.y }, e.shiftDown, { minimum.x, minimum.y });
        item.updateCorners();

        for (auto* con : constraints)
            if (con->constrainTransform (item, copy))
                break;
    }
    else if (dragMode == dragMove)
    {
        // Computed afresh from the pointer, so a correction made by a constraint in one step isn't
        // carried into the next.
        item.center.x = p.x + moveOffset.x;
        item.center.y = p.y + moveOffset.y;
        item.updateCorners();

        for (auto* con : constraints)
            if (con->constrainMove (item, copy))
                break;
    }

    // A constraint may have changed the item after its corners were last computed.
    item.updateCorners();

    if (isButtonMode (dragMode))
        return;

    // Covers the place the item left as well as its new one; the margin takes in handles and
    // buttons outside the box.
    auto region = unite (before, item.boundingBox());
    region.expand (50.0f / zoom());
    callback->placementChanged (*this, &item, previousItem, false);
    previousItem = item;

    if (callback->shouldRenderWhileDragging (*this))
        renderRegion (region, true);

    repaintPictureRect (region);
}

// Applies one step to the frame and to all selected items together. A move and a corner drag build
// on the previous step, while an edge drag recomputes the items from their state at the press.
void KwPlacementTool::dragGroup (const PointerRecord& e, juce::Point<float> p, const std::vector<KwPlacement*>& items)
{
    (void) items;
    auto selected = getSelectedItems();
    auto& f = selectionFrame;
    const auto before = unite (f.boundingBox(), getItemsBounds (selected));

    std::vector<KwPlacement> copies;
    // Same order as selected, so a constraint can match each item with its state before the step.
    for (auto* item : selected)
        copies.push_back (*item);

    KwPlacement frameCopy (f);
    frameCopy.updateCorners();

    if (dragMode == dragMove)
    {
        const float dx = p.x - lastPicturePoint.x, dy = p.y - lastPicturePoint.y;

        for (auto* item : selected)
        {
            item->center.x += dx;
            item->center.y += dy;
            item->updateCorners();
        }

        f.center.x += dx;
        f.center.y += dy;
        f.updateCorners();

        for (auto* con : constraints)
            if (con->constrainGroupMove (selected, copies, f, frameCopy))
                break;

        // The next move is measured from here; without this the whole distance would be added
        // again on every step.
        lastPicturePoint = p;
    }
    else if (isCornerMode (dragMode))
    {
        const float a = angleAbout (p, f.center);
        const float d = p.getDistanceFrom ({ f.center.x, f.center.y });
        const float factor = cornerScaleFactor (d, std::max (f.scale.x, f.scale.y));
        const float scale = e.shiftDown ? 1.0f : factor;
        lastDistance = d;

        f.scale.x *= scale;
        f.scale.y *= scale;
        f.orientation = orientationAtPress - (angleAtPress - a);
        f.updateCorners();
        previousFrame.updateCorners();
        // Only the turn since the last step, because the items already hold the earlier ones.
        const double turn = f.orientation - previousFrame.orientation;

        for (auto* item : selected)
        {
            // Each centre keeps its relative place in the frame. If a frame centred on (100,100)
            // grows from 200 to 300 wide, an item centred at x = 150, three quarters across, moves
            // to x = 175.
            float u = item->center.x, v = item->center.y;
            previousFrame.mapToUnitSquare (u, v);
            f.quadPoint (u, v);
            item->center.x = u;
            item->center.y = v;
            item->orientation += turn;
            item->scale.x *= scale;
            item->scale.y *= scale;
            item->updateCorners();
        }

        for (auto* con : constraints)
            if (con->constrainGroupTransform (selected, copies, f, frameCopy))
                break;
    }
    else if (isEdgeMode (dragMode))
    {
        const auto minimum = callback->getMinimumSize();
        f.resizeFromHandle (resizeHandleForEdge (dragMode), { p.x, p.y }, e.shiftDown, { minimum.x, minimum.y });
        f.updateCorners();
        previousFrame.updateCorners();
        frameAtPress.updateCorners();

        // Starting from the snapshots keeps rounding from building up over many steps. Both sizes
        // bound the loop in case the selection no longer matches the press.
        for (size_t i = 0; i < selected.size() && i < pressSnapshots.size(); ++i)
        {
            KwPlacement moved (pressSnapshots[i]);
            moved.refitBetween (f, frameAtPress);
            // Writes back only the KwTransform part; whatever KwPlacement adds to it keeps its
            // live value.
            static_cast<KwTransform&> (*selected[i]) = moved;
            selected[i]->updateCorners();
        }

        for (auto* con : constraints)
            if (con->constrainGroupTransform (selected, copies, f, frameCopy))
                break;
    }

    auto region = unite (unite (f.boundingBox(), getItemsBounds (selected)), before);
    region.expand (95.0f / zoom());

    if (callback->shouldRenderWhileDragging (*this))
        renderRegion (region, true);
    else
        repaintPictureRect (region);

    // Must come last: the next corner step maps the items out of this frame and takes its turn
    // from it.
    previousFrame = f;
}

//==============================================================================
void KwPlacementTool::canvasMouseUp (const PointerRecord& e)
{
    auto* c = getCanvas();

    if (c == nullptr || callback == nullptr)
        return;

    const int sources = c->getPointerCount();

    // The canvas still counts the pointer being released.
    if (twoFingerGesture || sources != 1)
    {
        // With two pointers counted the first finger is lifting and the gesture goes on; with one,
        // the last finger is lifting and the gesture ends.
        if (sources == 2)
            KwTool::canvasMouseUp (e);
        else if (sources <= 1)
            twoFingerGesture = false;

        dragMode = dragNone;
        return;
    }

    const auto items = callback->getItems (*this);
    const auto selected = getSelectedItems();

    if (dragMode == dragMarquee)
    {
        releaseMarquee (e, items);
    }
    else if (dragMode == dragNone || dragMode == dragPictureTool12)
    {
        c->repaintWholeView();
    }
    else if (selected.size() <= 1)
    {
        // A button mode needs the item it was pressed on to be still selected.
        KwPlacement* item = selected.empty() ? nullptr : selected.back();
        activeIndex = indexOf (items, item);

        if (isButtonMode (dragMode))
        {
            if (item != nullptr)
            {
                // The buttons act on release. The owner may delete the item in these calls, so
                // item must not be used after them.
                if (dragMode == dragCloneButton)      callback->cloneItem (*this, item);
                else if (dragMode == dragCloseButton) callback->closeItem (*this, item);
                else                                  callback->editItem (*this, item);
            }
        }
        else if (item != nullptr)
        {
            c->repaintWholeView();
            item->updateCorners();

            // Compared with the state at the press, so a click that changed nothing makes no final
            // report, and the owner gets the state from before the whole drag.
            if (! samePlacement (*item, itemAtPress))
                callback->placementChanged (*this, item, itemAtPress, true);

            renderRegion (item->boundingBox(), false);
            pressViewPoint = {};
        }
    }
    else
    {
        c->repaintWholeView();

        if (dragMode == dragCloseButton)
        {
            callback->closeItem (*this, nullptr);
        }
        else if (! isButtonMode (dragMode))
        {
            // A group edit is reported once, through its frame; the owner finds the changed items
            // in its own list.
            if (! samePlacement (selectionFrame, frameAtPress))
                callback->placementChanged (*this, &selectionFrame, frameAtPress, true);

            renderRegion (selectionFrame.boundingBox(), false);
            pressViewPoint = {};
        }
    }

    // Reset only after the owner's calls, so getDragMode still names the finished drag while they
    // run.
    dragMode = dragNone;
}

void KwPlacementTool::releaseMarquee (const PointerRecord& e, const std::vector<KwPlacement*>& items)
{
    // The pending nudge belongs to the old selection and must be committed before the flags
    // change.
    commitNudge();
    const KwFloatRect rect (std::min (marqueeStart.x, marqueeEnd.x), std::min (marqueeStart.y, marqueeEnd.y),
                            std::max (marqueeStart.x, marqueeEnd.x), std::max (marqueeStart.y, marqueeEnd.y));

    for (auto* item : items)
    {
        item->updateCorners();

        // Overlapping is enough; the item needn't lie wholly inside. With A selected and the
        // marquee over B, a plain release leaves only B selected, Ctrl leaves both.
        if (item->overlapsRect (rect))
            item->isSelected = true;
        else if (! e.ctrlDown)
            item->isSelected = false;
    }

    // Needs the new flags, and runs before selectionChanged so that the owner sees a frame that
    // fits the selection.
    rebuildSelectionFrame (false);
    const auto selected = getSelectedItems();
    callback->selectionChanged (*this, selected.size() == 1 ? selected.front() : nullptr);

    if (auto* c = getCanvas())
        c->repaintWholeView();
}
