/*
 * Lets the user select, move, resize and rotate picture items on the canvas and press the small
 * buttons drawn on them. The items come from funCallback as a list ordered back to front: painting
 * runs forward, hit tests run from the end. A press measures distances in view pixels and settles
 * on a dragMode, drags apply that mode to currentItem, and the release reports the final placement
 * or runs the button. activeIndex is a position in the list, so code that reorders the list must
 * update it too. A non-null funItems() also proves that funCallback is set.
 */
#include "dormant/tools/placement/KwFunStuffPlacementTool.h"

#include "dormant/tools/ToolHandles.h"
#include "dormant/tools/placement/PlacementToolHelpers.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/LayerCallback.h"

#include <cmath>

using namespace PlacementToolHelpers;

namespace
{
    // A zero-length vector comes back as zero instead of being divided by 0. When corner0 and
    // corner2 coincide, the buttons laid out along that edge therefore collapse onto its midpoint.
    juce::Point<float> unit (juce::Point<float> v)
    {
        const float length = v.getDistanceFromOrigin();
        return length > 0.0f ? v / length : juce::Point<float>();
    }

    // Corners are numbered row by row, not around the rectangle: 0-2 and 1-3 are opposite edges,
    // 0-3 is a diagonal. The path therefore visits 0, 2, 3, 1; going 0, 1, 2, 3 would draw a
    // crossed shape.
    juce::Path outlineOf (juce::Point<float> c0, juce::Point<float> c1, juce::Point<float> c2, juce::Point<float> c3)
    {
        juce::Path path;
        path.startNewSubPath (c0);
        path.lineTo (c2);
        path.lineTo (c3);
        path.lineTo (c1);
        path.closeSubPath();
        return path;
    }
}

KwFunStuffPlacementTool::KwFunStuffPlacementTool (const juce::String& name, const juce::Image& normal,
                                                  const juce::Image& over, const juce::Image& activeImageToUse)
    : KwPlacementTool (name, normal, over, activeImageToUse)
{
    dragMode = funNone;
}

KwFunStuffPlacementTool::~KwFunStuffPlacementTool() = default;

//==============================================================================
std::vector<std::unique_ptr<KwFunItem>>* KwFunStuffPlacementTool::funItems()
{
    return funCallback != nullptr ? &funCallback->getItems (*this) : nullptr;
}

int KwFunStuffPlacementTool::funIndexOf (const KwFunItem* item)
{
    if (auto* items = funItems())
        for (size_t i = 0; i < items->size(); ++i)
            if ((*items)[i].get() == item)
                return (int) i;

    return -1;
}

// Moves the active item to the end of the list, which is the front. With four items and
// activeIndex 1 the order becomes 0, 2, 3, 1 and activeIndex becomes 3. Only the owning pointer
// moves, so raw pointers to the item stay valid.
void KwFunStuffPlacementTool::bringToFront()
{
    auto* items = funItems();

    if (items == nullptr || activeIndex < 0 || activeIndex >= (int) items->size() || items->size() < 2)
        return;

    auto moved = std::move ((*items)[(size_t) activeIndex]);
    items->erase (items->begin() + activeIndex);
    items->push_back (std::move (moved));
    activeIndex = (int) items->size() - 1;
}

void KwFunStuffPlacementTool::sendToBack()
{
    auto* items = funItems();

    if (items == nullptr || activeIndex < 0 || activeIndex >= (int) items->size() || items->size() < 2)
        return;

    auto moved = std::move ((*items)[(size_t) activeIndex]);
    items->erase (items->begin() + activeIndex);
    items->insert (items->begin(), std::move (moved));
    activeIndex = 0;
}

// Makes item the sole selection; null clears the selection and leaves activeIndex at -1, which
// bringToFront ignores. A pending nudge is committed first, before the selection flags change.
void KwFunStuffPlacementTool::selectFunItem (KwFunItem* item)
{
    commitNudge();
    auto* items = funItems();

    if (items == nullptr)
        return;

    for (auto& each : *items)
    {
        each->updateCorners();
        each->isSelected = false;
    }

    if (item != nullptr)
        item->isSelected = true;

    activeIndex = funIndexOf (item);

    if (bringToFrontOnSelect)
        bringToFront();

    // The item is looked up again here because bringToFront may have changed both the list order
    // and activeIndex.
    funCallback->selectionChanged (*this, activeIndex >= 0 ? (*items)[(size_t) activeIndex].get() : nullptr);
}

// On activation an existing selection is kept and just reported to the callback. With none, the
// first list entry, the backmost item, is selected.
void KwFunStuffPlacementTool::setActive (bool shouldBeActive)
{
    KwPlacementTool::setActive (shouldBeActive);
    auto* items = funItems();

    if (! shouldBeActive || items == nullptr || items->empty())
        return;

    for (auto& item : *items)
        if (item->isSelected)
        {
            funCallback->selectionChanged (*this, item.get());
            return;
        }

    selectFunItem (items->front().get());
}

//==============================================================================
bool KwFunStuffPlacementTool::isLongEnough (KwFunItem& item)
{
    item.updateCorners();
    return toView (item.corner0).getDistanceFrom (toView (item.corner2)) >= 110.0f;
}

// Gives a button's centre in view pixels: 0 close, 1 edit or lock, 2 clone, all on the
// corner0-corner2 edge, and 4 reset, at the middle of the opposite edge. Both painting and hit
// testing use it, so the two agree.
juce::Point<float> KwFunStuffPlacementTool::getFunButtonPosition (KwFunItem& item, int index)
{
    item.updateCorners();
    const auto c0 = toView (item.corner0), c2 = toView (item.corner2);
    const auto m = (c0 + c2) * 0.5f;
    const auto t = unit (c2 - c0);
    // Counts the slots in the row; the close slot counts even when that button is off. For an edge
    // from (0, 0) to (200, 0), three slots sit at x = 66, 100 and 134; with close and clone alone
    // they sit at 83 and 117.
    const int k = 1 + ((item.editButtonEnabled || item.lockButtonEnabled) ? 1 : 0) + (item.cloneButtonEnabled ? 1 : 0);

    switch (index)
    {
        case 0:
            // With two slots the close button moves off the middle to make room for its neighbour.
            // On a shorter edge the neighbour is not shown, so close stays centred.
            if (k == 2 && c0.getDistanceFrom (c2) >= 110.0f)
                return item.cloneButtonEnabled ? m - t * 17.0f : m + t * 17.0f;
            return m;
        case 1:  return k == 3 ? m - t * 34.0f : m - t * 17.0f;
        case 2:  return k == 3 ? m + t * 34.0f : m + t * 17.0f;
        case 4:  return (toView (item.corner1) + toView (item.corner3)) * 0.5f;
        default: return m;
    }
}

// The handle floats 25 view pixels beyond the item's edge, whatever the zoom. At orientation 0 the
// direction is (0, 1), down the screen; a height of 150 at zoom 2 puts it 150 + 25 = 175 pixels
// from the centre.
juce::Point<float> KwFunStuffPlacementTool::rotationHandlePosition (KwFunItem& item)
{
    const auto dir = unit ({ (float) std::sin (item.orientation), (float) std::cos (item.orientation) });
    return toView (item.center) + dir * (zoom() * item.scale.y * 0.5f + 25.0f);
}

// Searches front to back. An unlocked item wins even when a locked one lies over it; the frontmost
// locked item is returned if no unlocked item is hit.
KwFunItem* KwFunStuffPlacementTool::pictureUnder (juce::Point<float> p)
{
    auto* items = funItems();

    if (items == nullptr)
        return nullptr;

    KwFunItem* locked = nullptr;

    for (auto it = items->rbegin(); it != items->rend(); ++it)
    {
        (*it)->updateCorners();

        if (! covers (**it, p))
            continue;

        if (! (*it)->locked)
            return it->get();

        if (locked == nullptr)
            locked = it->get();
    }

    return locked;
}

// dragMode stays funNone, so this press selects without starting a drag; moving the newly selected
// item takes another press.
void KwFunStuffPlacementTool::selectUnderPointer (juce::Point<float> p)
{
    dragMode = funNone;
    auto* under = pictureUnder (p);
    selectFunItem (under);
    currentItem = under;

    if (auto* c = getCanvas())
        c->repaintWholeView();
}

//==============================================================================
void KwFunStuffPlacementTool::canvasMouseDown (const PointerRecord& e)
{
    auto* c = getCanvas();
    auto* items = funItems();

    if (c == nullptr || items == nullptr)
        return;

    if (c->getPointerCount() == 2)
    {
        // Latches until a release arrives with the pointer count no longer 2, so the finger left
        // over from a two-finger gesture cannot start or continue an item drag.
        funGesture = true;
        KwTool::canvasMouseDown (e);
        return;
    }

    if (funGesture || c->getPointerCount() != 1)
        return;

    dragMode = funNone;

    if (items->empty())
        return;

    const auto v = e.position;
    pressViewPoint = v;
    const auto p = c->viewToImage (v);
    grabPoint = p;
    currentItem = nullptr;

    for (auto& item : *items)
    {
        item->updateCorners();

        if (item->isSelected && currentItem == nullptr)
            currentItem = item.get();
    }

    KwFunItem* chosen = nullptr;
    float d[4] = {}, dc = 0, dr = 0, db0 = 0, db1 = 0, db2 = 0, db4 = 0;

    for (auto& entry : *items)
    {
        auto& item = *entry;

        if (! item.isSelected)
            continue;

        currentItem = &item;
        // Keeps the placement as it was at the press; the release measures the distance moved
        // against it, and the callback receives it as the earlier state.
        itemAtPress = item;
        const KwStrokePoint* corners[4] = { &item.corner0, &item.corner1, &item.corner2, &item.corner3 };

        for (int i = 0; i < 4; ++i)
            d[i] = viewDistance (v, *corners[i]);

        dc = viewDistance (v, item.center);
        dr = v.getDistanceFrom (rotationHandlePosition (item));
        db0 = v.getDistanceFrom (getFunButtonPosition (item, 0));
        db1 = v.getDistanceFrom (getFunButtonPosition (item, 1));
        db2 = v.getDistanceFrom (getFunButtonPosition (item, 2));
        db4 = v.getDistanceFrom (getFunButtonPosition (item, 4));

        // Handles and buttons reach outside the picture, so being near one counts as a hit as well
        // as being inside. Enabled flags are not considered yet; the mode choice below does that.
        // The break keeps the distances measured for the chosen item.
        const bool near = std::min ({ d[0], d[1], d[2], d[3], db0, db1, db2, db4 }) < handleRadius
                       || (! centreResize && dr < handleRadius) || covers (item, p);

        if (near)
        {
            chosen = &item;
            break;
        }
    }

    if (chosen == nullptr)
    {
        selectUnderPointer (p);
    }
    else
    {
        auto& item = *chosen;
        float n = std::min ({ 5000.0f, d[0], d[1], d[2], d[3], db0 });

        // On an item with a diagonal under 50 view pixels the handle zones can cover the whole
        // picture. Letting the centre compete for nearest means a press close to it fails
        // cornerNearest and can become a move instead of a resize.
        if (toView (item.corner0).getDistanceFrom (toView (item.corner3)) < 50.0f)
            n = std::min (n, dc);

        if (! centreResize)
            n = std::min (n, dr);

        const bool cornerNear = std::min ({ d[0], d[1], d[2], d[3] }) < handleRadius || (! centreResize && dr < handleRadius);
        // Exact float comparison works here because n is a copy of one of these distances, not a
        // recomputed value.
        const bool cornerNearest = n == d[0] || n == d[2] || n == d[1] || n == d[3] || (! centreResize && n == dr);
        const bool longEnough = isLongEnough (item);

        if (! item.locked && cornerNear && cornerNearest)
        {
            dragMode = funHandle;
            beginScaleAboutCentre (item, p);
            // Values 0 to 3 name a corner, tested in the order 0, 2, 3, 1, and 4 means the
            // rotation handle. With centreResize on, 4 cannot occur, since cornerNear then
            // requires a corner within reach.
            handle = d[0] < handleRadius ? 0 : d[2] < handleRadius ? 2 : d[3] < handleRadius ? 3 : d[1] < handleRadius ? 1 : 4;
        }
        else if (item.closeButtonEnabled && db0 < handleRadius && n == db0)  dragMode = funCloseButton;
        else if (db1 < handleRadius && item.editButtonEnabled && longEnough)  dragMode = funEditButton;
        else if (db2 < handleRadius && item.cloneButtonEnabled && longEnough) dragMode = funCloneButton;
        else if (db1 < handleRadius && item.lockButtonEnabled && longEnough)  dragMode = funLockButton;
        else if (db4 < handleRadius && ! item.locked && item.resetButtonEnabled) dragMode = funResetButton;
        else if (! item.locked && covers (item, p))
        {
            dragMode = funMove;
            // From here grabPoint is the pointer's offset from the item's centre, no longer an
            // image position. A press at (110, 85) on an item centred at (100, 80) stores (10, 5),
            // which the drag passes to moveCentreStep.
            grabPoint = { p.x - item.center.x, p.y - item.center.y };
        }
        else
        {
            // Reached, for example, on the body of a locked item. The search prefers unlocked
            // items, so one lying behind the locked item gets selected.
            selectUnderPointer (p);
        }
    }

    if (currentItem != nullptr && (dragMode == funMove || dragMode == funHandle)
        && (funCallback == nullptr || funCallback->shouldRenderWhileDragging()))
        renderRegion (c->getImageBounds(), true);
}

void KwFunStuffPlacementTool::canvasMouseDrag (const PointerRecord& e)
{
    auto* c = getCanvas();
    auto* items = funItems();

    if (c == nullptr || items == nullptr)
        return;

    if (funGesture || c->getPointerCount() != 1)
    {
        if (c->getPointerCount() == 2)
            KwTool::canvasMouseDrag (e);

        return;
    }

    auto* item = currentItem.get();

    if (items->empty() || dragMode == funNone || item == nullptr)
        return;

    const auto p = c->viewToImage (e.position);
    // Taken before the item changes, so the refreshed region also covers the place it is leaving.
    const auto before = item->boundingBox();

    if (dragMode == funMove)
        moveCentreStep (*item, p, grabPoint, true);
    else if (dragMode == funHandle && centreResize)
        scaleAboutCentreStep (*item, p, e.shiftDown);
    else if (dragMode == funHandle)
    {
        // Rotation is worked out from the values at the press, so steps do not accumulate error.
        // With orientation 1.0 and pointer angle 0.2 at the press, a pointer now at 0.5 gives 1.0
        // - (0.2 - 0.5) = 1.3.
        if (handle < 4)
            item->resizeFromHandle (handle, { p.x, p.y }, e.shiftDown, { 15.0f, 15.0f });
        else
            item->orientation = orientationAtPress - (angleAtPress - angleAbout (p, item->center));
    }

    item->updateCorners();

    auto region = unite (before, item->boundingBox());
    // Dividing by zoom turns a margin in view pixels into image pixels: 75 at zoom 0.5 becomes
    // 150. The wider margin leaves room for the rotation handle outside the item.
    region.expand ((centreResize ? 25.0f : 75.0f) / zoom());
    funCallback->placementChanged (*this, item, itemAtPress, region, false);

    // The owner may have dropped the picture in its notification.
    if (currentItem == nullptr)
        return;

    if (funCallback->shouldRenderWhileDragging())
        renderRegion (region, true);
    else
        repaintPictureRect (region);
}

// Buttons act on release, and only if the pointer has not moved since the press, so sliding away
// cancels them. Moves and handle drags end with placementChanged, its last argument now true where
// the drag steps passed false.
void KwFunStuffPlacementTool::canvasMouseUp (const PointerRecord& e)
{
    auto* c = getCanvas();

    if (c == nullptr || funItems() == nullptr)
        return;

    if (funGesture || c->getPointerCount() != 1)
    {
        if (c->getPointerCount() == 2)
            KwTool::canvasMouseUp (e);
        else
            funGesture = false;

        dragMode = funNone;
        return;
    }

    auto* item = currentItem.get();
    const bool click = ! e.movedSincePress;

    if (item == nullptr)
    {
        dragMode = funNone;
        return;
    }

    if (click && dragMode == funCloseButton)
    {
        // Nothing touches item after this call, so the owner may destroy it there.
        funCallback->deleteItem (item);
    }
    else if (click && dragMode == funEditButton)
    {
        item->showOptionPanel();
    }
    else if (click && dragMode == funResetButton)
    {
        funCallback->resetItem (item);
    }
    else if (click && dragMode == funCloneButton)
    {
        duplicateCurrent();
    }
    else if (click && dragMode == funLockButton)
    {
        item->toggleLock();
        c->repaintWholeView();
    }
    else if (dragMode == funMove || dragMode == funHandle)
    {
        const float moved = juce::Point<float> (item->center.x, item->center.y)
                                .getDistanceFrom ({ itemAtPress.center.x, itemAtPress.center.y });

        // A press on the body without pointer movement is a click on the item, not a placement
        // change.
        if (dragMode == funMove && moved < 10.0f && click)
            item->itemClicked (e);
        else
            funCallback->placementChanged (*this, item, itemAtPress, item->boundingBox(), true);

        renderRegion (c->getImageBounds(), false);
        dragMode = funNone;
    }
    else
    {
        dragMode = funNone;
    }
}

// Puts a copy of the current item at the front, shifted by 30 image pixels both ways: a centre of
// (100, 80) becomes (130, 110). createInstance keeps the item's class, which constructing a plain
// KwFunItem would lose.
void KwFunStuffPlacementTool::duplicateCurrent()
{
    auto* items = funItems();
    auto* original = currentItem.get();

    if (items == nullptr || original == nullptr)
        return;

    original->isSelected = false;
    auto copy = original->createInstance();
    copy->copyFrom (*original);
    copy->isSelected = true;
    copy->center.x += 30.0f;
    copy->center.y += 30.0f;
    copy->updateCorners();
    // The raw pointer must be taken before the move below empties copy.
    auto* added = copy.get();
    items->push_back (std::move (copy));
    activeIndex = (int) items->size() - 1;
    currentItem = added;

    funCallback->selectionChanged (*this, added);
    funCallback->placementChanged (*this, added, *added, added->boundingBox(), true);
    renderRegion (added->boundingBox(), false);

    // The snapshot comes after the list holds the copy and the callback has been told, so it is
    // taken with the duplicate in place.
    if (auto* owner = getController())
        owner->pushUndoSnapshot();

    if (auto* c = getCanvas())
        c->repaintWholeView();
}

void KwFunStuffPlacementTool::canvasMouseMove (const PointerRecord& e)
{
    auto* c = getCanvas();
    auto* items = funItems();

    if (c == nullptr || items == nullptr || items->empty())
        return;

    pressViewPoint = e.position;
    grabPoint = c->viewToImage (e.position);
    auto* old = hoveredFunItem.get();
    auto* now = pictureUnder (grabPoint);
    hoveredFunItem = now;

    // Pointer moves that stay over the same item, or over none, cause no repaint.
    if (old == now)
        return;

    auto region = unite (old != nullptr ? old->boundingBox() : KwFloatRect::empty(),
                         now != nullptr ? now->boundingBox() : KwFloatRect::empty());
    region.expand (5.0f * zoom());
    repaintPictureRect (region);
}

//==============================================================================
void KwFunStuffPlacementTool::paintOverlay (juce::Graphics& g, juce::Rectangle<int> pictureViewRect)
{
    (void) pictureViewRect;
    auto* items = funItems();

    if (items == nullptr || items->empty())
        return;

    // While a render runs, this also holds back the callback's own overlay at the end.
    if (! drawWhileRendering)
        if (auto* owner = getController(); owner != nullptr && owner->isRenderRunning())
            return;

    const auto outline = [this] (KwFunItem& item)
    {
        return outlineOf (toView (item.corner0), toView (item.corner1), toView (item.corner2), toView (item.corner3));
    };

    int lastSelected = -1;

    // Unselected items are outlined in this pass and the selected one after it, so its outline and
    // buttons lie on top. If several are selected, the last in the list is drawn as selected.
    for (size_t i = 0; i < items->size(); ++i)
    {
        auto& item = *(*items)[i];
        item.updateCorners();

        if (item.isSelected)
        {
            lastSelected = (int) i;
            continue;
        }

        if (outlineAllItems)
        {
            g.setColour (juce::Colour (item.locked ? 0xff969696 : 0xffffffff));
            g.strokePath (outline (item), juce::PathStrokeType (2.0f));
        }
        else if (showFunHoverOutline && &item == hoveredFunItem.get())
        {
            g.setColour (juce::Colour (item.locked ? 0x96969696 : 0x96ffffff));
            g.strokePath (outline (item), juce::PathStrokeType (1.1f));
        }
    }

    // Brings activeIndex back in line with the selection flags on each paint; it becomes 0 when
    // nothing is selected.
    activeIndex = lastSelected < 0 ? 0 : lastSelected;

    if (lastSelected >= 0)
    {
        auto& item = *(*items)[(size_t) lastSelected];
        const auto grey = juce::Colour (0xff969696);
        g.setColour (item.locked ? grey : juce::Colours::white);
        g.strokePath (outline (item), juce::PathStrokeType (2.0f));

        if (! centreResize)
            drawRotationHandle (g, pictureViewRect, item);

        const auto button = [&] (const char* name, int index)
        {
            const auto pos = getFunButtonPosition (item, index);
            // The corner is cut to whole pixels so that the 23-pixel image is not blurred by a
            // fractional position: a centre at x = 100.6 gives 89.6, drawn from 89.
            g.drawImage (getInterfaceImage (name), juce::Rectangle<float> ((float) (int) (pos.x - 11.0f), (float) (int) (pos.y - 11.0f), 23.0f, 23.0f));
        };

        // The press applies the same length test, so the edit, lock and clone buttons cannot be
        // clicked while they are hidden. Close and reset do not depend on it.
        const bool longEnough = isLongEnough (item);

        if (item.closeButtonEnabled)
            button ("butn_close", 0);

        if (item.cloneButtonEnabled && longEnough)
            button ("butn_clone", 2);

        if (item.lockButtonEnabled && longEnough)
            button (item.locked ? "butn_lock" : "butn_unlock", 1);
        else if (item.editButtonEnabled && longEnough)
            button ("butn_edit", 1);

        if (item.resetButtonEnabled)
            button ("butn_reset", 4);

        for (auto* point : { &item.corner0, &item.corner1, &item.corner2, &item.corner3, &item.center })
            ToolHandles::paintHandle (g, toView (*point), 7.0f, item.locked ? grey : juce::Colours::white);
    }

    if (auto* c = getCanvas())
        funCallback->paintOverlay (*this, g, *c);
}
