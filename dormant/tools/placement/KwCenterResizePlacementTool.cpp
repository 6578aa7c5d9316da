/*
 * Lets the user edit one placement on the canvas by pointer or arrow keys. A press picks a mode
 * and snapshots the item, drag steps change the live item, and the release reports the change
 * against the snapshot. Two-finger gestures go to KwTool and group edits to KwPlacementTool. Arrow
 * presses form a run that stays pending until the timer, a press, a delete key or setActive
 * commits it.
 */
#include "dormant/tools/placement/KwCenterResizePlacementTool.h"

#include "dormant/tools/placement/PlacementToolHelpers.h"
#include "layers/LayerCallback.h"

#include <cmath>

using namespace PlacementToolHelpers;

KwCenterResizePlacementTool::KwCenterResizePlacementTool (const juce::String& name, const juce::Image& normal,
                                                          const juce::Image& over, const juce::Image& activeImageToUse)
    : KwPlacementTool (name, normal, over, activeImageToUse)
{
    showEdgeHandles = false;
    showFrameHandles = false;
}

KwCenterResizePlacementTool::~KwCenterResizePlacementTool()
{
    stopTimer (nudgeTimerId);
}

KwPlacement* KwCenterResizePlacementTool::getCurrentItem()
{
    // Storing the result forgets an item that has left the owner's list, so no dangling pointer is
    // kept.
    currentItem = findLive (currentItem);
    return currentItem;
}

void KwCenterResizePlacementTool::makeCurrent (KwPlacement* item)
{
    currentItem = item;

    if (item != nullptr)
    {
        // Corners come first so that both snapshots match the geometry. itemAtPress is the
        // baseline for the release, lastReported the one for drag steps and nudges.
        item->updateCorners();
        itemAtPress = *item;
        lastReported = *item;
    }
}

bool KwCenterResizePlacementTool::groupHandles()
{
    return allowMultipleSelection && getSelectedItems().size() >= 2;
}

void KwCenterResizePlacementTool::showRegion (const KwFloatRect& region)
{
    if (ownerRendersWhileDragging())
        renderRegion (region, true);
    else
        repaintPictureRect (region);
}

void KwCenterResizePlacementTool::setActive (bool shouldBeActive)
{
    // This has to precede the reset below: the commit reports through getCurrentItem, and with a
    // null item the nudge would end unreported.
    commitOwnNudge();
    currentItem = nullptr;

    if (callback != nullptr)
    {
        const auto items = callback->getItems (*this);

        if (! items.empty())
        {
            currentItem = items.front();
            selectItem (currentItem, false);
        }
    }

    KwPlacementTool::setActive (shouldBeActive);
}

//==============================================================================
void KwCenterResizePlacementTool::canvasMouseDown (const PointerRecord& e)
{
    auto* c = getCanvas();

    if (c == nullptr || callback == nullptr)
        return;

    // ownGesture stays set when one finger lifts, so the finger left down cannot drag the item.
    // canvasMouseUp clears it on a release whose pointer count is not two.
    if (c->getPointerCount() == 2)
    {
        ownGesture = true;
        KwTool::canvasMouseDown (e);
        return;
    }

    if (ownGesture || c->getPointerCount() != 1)
        return;

    if (groupHandles())
    {
        KwPlacementTool::canvasMouseDown (e);
        return;
    }

    // The pending nudge is committed before makeCurrent overwrites lastReported, the baseline of
    // that commit.
    mode = modeNone;
    commitOwnNudge();
    const auto items = callback->getItems (*this);

    if (items.empty())
        return;

    pressViewPoint = e.position;
    const auto p = c->viewToImage (e.position);
    grabPoint = p;
    bool hit = false;

    for (auto* item : items)
    {
        item->updateCorners();

        if (! item->isSelected)
            continue;

        makeCurrent (item);
        bool nearCorner = false;

        for (auto* corner : { &item->corner0, &item->corner2, &item->corner3, &item->corner1 })
            nearCorner = nearCorner || viewDistance (e.position, *corner) < handleRadius;

        const float distance = p.getDistanceFrom ({ item->center.x, item->center.y });

        // A corner of a small item can lie within reach of its centre: a grab that close to the
        // centre gives no lever to scale with, so it moves the item instead.
        if (nearCorner && distance >= 1.0f)
        {
            mode = modeScale;
            beginScaleAboutCentre (*item, p);
            hit = true;
            break;
        }

        if (covers (*item, p))
        {
            mode = modeMove;
            // From here grabPoint is an offset from the centre, so the item does not jump to the
            // pointer. A press at (120, 80) on an item centred at (100, 70) keeps (20, 10).
            grabPoint = { p.x - item->center.x, p.y - item->center.y };
            hit = true;
            break;
        }
    }

    if (! hit)
    {
        // A press on an unselected item selects it without grabbing it: mode stays modeNone, so
        // the drag that follows moves nothing. The search runs backwards, so of overlapping items
        // the latest in the list wins.
        KwPlacement* under = nullptr;

        for (auto it = items.rbegin(); it != items.rend() && under == nullptr; ++it)
            if (covers (**it, p))
                under = *it;

        if (under != nullptr)
        {
            selectItem (under, false);
            makeCurrent (under);
            c->repaintWholeView();
        }
        else if (toggleSelectionOnEmptyClick)
        {
            currentItem = nullptr;
            selectItem (nullptr, false);
            c->repaintWholeView();
        }
    }

    if (auto* current = getCurrentItem())
        makeCurrent (current);
}

void KwCenterResizePlacementTool::canvasMouseDrag (const PointerRecord& e)
{
    auto* c = getCanvas();

    if (c == nullptr || callback == nullptr)
        return;

    if (ownGesture || c->getPointerCount() != 1)
    {
        if (c->getPointerCount() == 2)
            KwTool::canvasMouseDrag (e);

        return;
    }

    if (groupHandles())
    {
        KwPlacementTool::canvasMouseDrag (e);
        return;
    }

    auto* item = getCurrentItem();

    if (mode == modeNone || item == nullptr)
        return;

    const auto p = c->viewToImage (e.position);
    // Taken before the step, so the region shown below covers the place the item leaves as well as
    // the one it reaches.
    const auto before = item->boundingBox();

    if (mode == modeMove)
        moveCentreStep (*item, p, grabPoint, keepCentreInsidePicture);
    else
        scaleAboutCentreStep (*item, p, e.shiftDown);

    item->updateCorners();

    // The owner gets the state before this step, so lastReported may move on only after the call.
    if (reportDragSteps)
        callback->placementChanged (*this, item, lastReported, false);

    lastReported = *item;

    auto region = unite (before, item->boundingBox());
    region.expand (25.0f / zoom());
    showRegion (region);
}

void KwCenterResizePlacementTool::canvasMouseUp (const PointerRecord& e)
{
    auto* c = getCanvas();

    if (c == nullptr || callback == nullptr)
        return;

    if (ownGesture || c->getPointerCount() != 1)
    {
        if (c->getPointerCount() == 2)
            KwTool::canvasMouseUp (e);
        else
            ownGesture = false;

        mode = modeNone;
        return;
    }

    if (groupHandles())
    {
        KwPlacementTool::canvasMouseUp (e);
        return;
    }

    // The whole gesture is reported as one change from itemAtPress, even if steps were reported on
    // the way. A grab released without a drag is reported too.
    if (mode == modeMove || mode == modeScale)
    {
        if (auto* item = getCurrentItem())
            callback->placementChanged (*this, item, itemAtPress, true);

        renderRegion (c->getImageBounds(), false);
        c->repaintWholeView();
    }

    mode = modeNone;
}

//==============================================================================
bool KwCenterResizePlacementTool::keyPressed (const juce::KeyPress& key)
{
    if (callback == nullptr || callback->getItems (*this).empty() || getCurrentItem() == nullptr)
        return false;

    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isCommandDown() && ! mods.isAltDown();
    const int code = key.getKeyCode();

    if (! plain)
        return false;

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        // After the delete the item may be gone, and a pending nudge would have nothing to report
        // on.
        commitOwnNudge();
        callback->deleteSelection (*this);
        currentItem = findLive (currentItem);
        return false;
    }

    int dx = 0, dy = 0;

    if (code == juce::KeyPress::rightKey)      dx = 1;
    else if (code == juce::KeyPress::leftKey)  dx = -1;
    else if (code == juce::KeyPress::upKey)    dy = -1;
    else if (code == juce::KeyPress::downKey)  dy = 1;
    else return false;

    auto* item = currentItem;
    // Key repeats count as presses, so 25 in a row move the item 20 x 1 + 5 x 5 = 45 pixels.
    ++ownRepeatCount;
    const float step = ownRepeatCount < 21 ? 1.0f : 5.0f;

    // The snapshot is taken at the first press of a run, so the commit covers the whole run. With
    // reportDragSteps on, lastReported advances at each press and the commit starts from the
    // latest step.
    if (! ownNudging)
        makeCurrent (item);

    const float margin = 25.0f / zoom();
    auto before = item->boundingBox();
    before.expand (margin);
    item->center.x += step * (float) dx;
    item->center.y += step * (float) dy;
    item->updateCorners();
    auto after = item->boundingBox();
    after.expand (margin);

    if (reportDragSteps)
    {
        callback->placementChanged (*this, item, lastReported, false);
        lastReported = *item;
    }

    showRegion (unite (before, after));
    // A press within the 1500 ms after a release cancels the waiting commit and joins the same
    // run.
    stopTimer (nudgeTimerId);
    ownNudging = true;
    return true;
}

bool KwCenterResizePlacementTool::keyStateChanged (bool keyIsDown)
{
    if (! keyIsDown && ownNudging)
    {
        // ownNudging stays set, so the run is still open, but the next press moves by 1 pixel
        // again.
        ownRepeatCount = 0;
        startTimer (nudgeTimerId, 1500);
        return true;
    }

    return false;
}

void KwCenterResizePlacementTool::commitOwnNudge()
{
    if (! ownNudging)
        return;

    stopTimer (nudgeTimerId);
    // Cleared before the callback, so a commit that re-enters from there finds nothing pending.
    ownNudging = false;
    ownRepeatCount = 0;

    if (auto* item = getCurrentItem(); item != nullptr && callback != nullptr)
    {
        callback->placementChanged (*this, item, lastReported, true);
        lastReported = *item;
    }
}

void KwCenterResizePlacementTool::timerCallback (int timerID)
{
    // JUCE timers repeat until stopped; this one is to fire once.
    stopTimer (timerID);

    if (timerID == nudgeTimerId)
        commitOwnNudge();
}
