/*
 * Hovers, selects, nudges and hit-tests placed items that belong to an owner reached through
 * callback, and supplies the move, turn and scale steps of a drag. Items and their selected flags
 * stay with the owner, so stored pointers are checked against a fresh callback->getItems list
 * before use. Geometry is kept in picture pixels, while handle and button distances are measured
 * in view pixels. Arrow keys open a nudge that gathers its moves against snapshots from its start;
 * a pause after release, a selection change, a delete or deactivation closes it through
 * commitNudge. Corners are derived data: updateCorners must follow a change of centre, scale or
 * orientation before they are read.
 */
#include "dormant/tools/placement/KwPlacementTool.h"

#include "dormant/items/GeometryHelpers.h"
#include "dormant/tools/placement/PlacementToolHelpers.h"
#include "layers/LayerCallback.h"

#include <algorithm>
#include <cmath>

using namespace PlacementToolHelpers;

KwPlacementTool::KwPlacementTool (const juce::String& name, const juce::Image& normal, const juce::Image& over, const juce::Image& activeImageToUse)
    : KwTool (name, normal, over, activeImageToUse)
{
}

// Only the timer is stopped. A pending nudge is not committed, so the owner is not called back
// during destruction.
KwPlacementTool::~KwPlacementTool()
{
    stopTimer (nudgeTimerId);
}

//==============================================================================
void KwPlacementTool::addConstraint (KwPlacementConstraint* constraint)
{
    if (constraint == nullptr)
        return;

    // The pointer is borrowed and registration order is the order of asking. A constraint added
    // twice is asked twice.
    constraints.push_back (constraint);
    constraint->tool = this;
}

void KwPlacementTool::removeConstraint (KwPlacementConstraint* constraint)
{
    // Drops every registration of the pointer, so one call also undoes a double add.
    constraints.erase (std::remove (constraints.begin(), constraints.end(), constraint), constraints.end());

    // The back pointer is cleared only if it still names this tool; a later registration with
    // another tool keeps its own.
    if (constraint != nullptr && constraint->tool == this)
        constraint->tool = nullptr;
}

//==============================================================================
float KwPlacementTool::zoom() const
{
    // Falls back to 1 without a canvas or with a zoom that is not positive, so callers may divide
    // by the result.
    auto* c = getCanvas();
    return c != nullptr && c->getZoom() > 0.0f ? c->getZoom() : 1.0f;
}

juce::Point<float> KwPlacementTool::toView (const KwStrokePoint& p) const
{
    auto* c = getCanvas();
    // Without a canvas picture coordinates pass through unchanged, which agrees with the fallback
    // zoom of 1.
    return c != nullptr ? c->imageToView ({ p.x, p.y }) : juce::Point<float> (p.x, p.y);
}

float KwPlacementTool::viewDistance (juce::Point<float> viewPoint, const KwStrokePoint& picturePoint) const
{
    return viewPoint.getDistanceFrom (toView (picturePoint));
}

// Reads the stored corners, so updateCorners must have run since the last change. The edge must be
// 0 to 3; it indexes the table unchecked.
juce::Point<float> KwPlacementTool::edgeMidpoint (const KwPlacement& p, int edge)
{
    // 0 top (corner 0 - corner 2), 1 bottom (1 - 3), 2 left (0 - 1), 3 right (2 - 3)
    const KwStrokePoint* ends[4][2] = { { &p.corner0, &p.corner2 }, { &p.corner1, &p.corner3 },
                                        { &p.corner0, &p.corner1 }, { &p.corner2, &p.corner3 } };
    const auto m = midpoint (*ends[edge][0], *ends[edge][1]);
    return { m.x, m.y };
}

float KwPlacementTool::angleAbout (juce::Point<float> p, const KwStrokePoint& centre)
{
    // The arguments are x first, so the angle in radians counts from the positive y axis: a point
    // straight below the centre gives 0, one to its right gives pi/2. Only differences of such
    // angles are used.
    return std::atan2 (p.x - centre.x, p.y - centre.y);
}

// Must run at the press, before the first scaleAboutCentreStep, which measures its turn from the
// angle and orientation stored here and its first scale factor from the distance.
void KwPlacementTool::beginScaleAboutCentre (const KwTransform& item, juce::Point<float> p)
{
    angleAtPress = angleAbout (p, item.center);
    lastDistance = p.getDistanceFrom ({ item.center.x, item.center.y });
    orientationAtPress = (float) item.orientation;
}

// Turning is absolute and scaling is incremental. The orientation is recomputed from the values at
// the press, so rounding does not add up; the size is multiplied by the ratio to the previous
// step's distance. Pressed right of the centre (pi/2) and dragged to below it (0), the item ends
// at its starting orientation minus pi/2. Corners are not updated here.
void KwPlacementTool::scaleAboutCentreStep (KwTransform& item, juce::Point<float> p, bool keepOrientation)
{
    const float a = angleAbout (p, item.center);
    const float d = p.getDistanceFrom ({ item.center.x, item.center.y });
    const float f = cornerScaleFactor (d, std::max (item.scale.x, item.scale.y));
    item.scale.x *= f;
    item.scale.y *= f;

    if (! keepOrientation)
        item.orientation = orientationAtPress - (angleAtPress - a);

    // Stored even when the factor was held at 1, so the next ratio starts from the pointer's
    // latest place.
    lastDistance = d;
}

// The grab is the pointer's offset from the centre, in picture pixels; subtracting it stops the
// item jumping to the pointer. Corners are not updated here.
void KwPlacementTool::moveCentreStep (KwTransform& item, juce::Point<float> p, juce::Point<float> grab, bool keepInside)
{
    const auto previousCentre = item.center;
    item.center.x = p.x - grab.x;
    item.center.y = p.y - grab.y;

    auto* c = getCanvas();

    if (! keepInside || c == nullptr)
        return;

    const auto size = c->getImageSize();

    // A centre outside the picture cancels the step on both axes, so the item does not slide along
    // the border. With a width of 100, x = 0 is refused and x = 100 accepted. The negated test
    // also refuses NaN.
    if (! (item.center.x > 0.0f && item.center.x <= size.width && item.center.y > 0.0f && item.center.y <= size.height))
        item.center = previousCentre;
}

void KwPlacementTool::repaintPictureRect (const KwFloatRect& rect)
{
    auto* c = getCanvas();

    if (c == nullptr || rect.isEmpty())
        return;

    const float z = zoom();
    const float ox = c->getOffsetX(), oy = c->getOffsetY();
    // Positions are truncated to whole view pixels and the size gets one extra to cover the right
    // and bottom edges. At zoom 2 with offset 10, a rectangle from x 5 to 15 becomes x 20, width
    // 21.
    c->repaintViewArea ({ (int) (rect.left * z + ox), (int) (rect.top * z + oy),
                          (int) (rect.right * z - rect.left * z + 1.0f), (int) (rect.bottom * z - rect.top * z + 1.0f) });
}

void KwPlacementTool::renderRegion (const KwFloatRect& rect, bool duringDrag)
{
    if (auto* owner = getController())
        owner->renderRegionNow (rect, duringDrag);
}

bool KwPlacementTool::ownerRendersWhileDragging()
{
    // With no owner to ask, rendering during a drag is allowed.
    return callback == nullptr || callback->shouldRenderWhileDragging (*this);
}

float KwPlacementTool::cornerScaleFactor (float distance, float largerSide) const
{
    // A grab closer than a pixel to the centre has no usable lever: such a step keeps the size.
    if (! (lastDistance >= 1.0f))
        return 1.0f;

    const float f = distance / lastDistance;

    // The lower size limit applies only when shrinking, so an item already below it can still
    // grow. If handleRadius / zoom() is 12.7, the limit is 12 * 3 = 36 picture pixels: a side of
    // 40 with factor 0.8 would become 32, so the step keeps the size.
    if (f < 1.0f && largerSide * f < (float) ((int) (handleRadius / zoom()) * 3))
        return 1.0f;

    return std::isfinite (f) ? f : 1.0f;
}

//==============================================================================
KwPlacement* KwPlacementTool::findLive (KwPlacement* item)
{
    if (item == nullptr || callback == nullptr)
        return nullptr;

    // The pointer is looked up in the owner's current list and not dereferenced, since the item
    // may have been deleted since it was stored.
    const auto items = callback->getItems (*this);
    return indexOf (items, item) >= 0 ? item : nullptr;
}

KwPlacement* KwPlacementTool::getHoveredItem()
{
    // Also clears the stored pointer once the owner has dropped the item.
    hoveredItem = findLive (hoveredItem);
    return hoveredItem;
}

// Read afresh from the items' flags, in the owner's order, so the result is valid only until the
// owner next changes its list.
std::vector<KwPlacement*> KwPlacementTool::getSelectedItems()
{
    std::vector<KwPlacement*> selected;

    if (callback != nullptr)
        for (auto* item : callback->getItems (*this))
            if (item != nullptr && item->isSelected)
                selected.push_back (item);

    return selected;
}

KwFloatRect KwPlacementTool::getItemsBounds (const std::vector<KwPlacement*>& items)
{
    auto all = KwFloatRect::empty();

    for (auto* item : items)
        if (item != nullptr)
            all = unite (all, item->boundingBox());

    return all;
}

// Builds an unrotated frame around the selected items, treating the right and bottom bounds as
// inclusive. Bounds from 10 to 19 give a width of 10 and a centre of 14.5, or 14 when allSelected
// shifts it by half a pixel.
void KwPlacementTool::rebuildSelectionFrame (bool allSelected)
{
    const auto u = getItemsBounds (getSelectedItems());
    const float shift = allSelected ? 1.0f : 0.0f;

    selectionFrame.scale.x = (float) (int) (u.right - u.left + 1.0f);
    selectionFrame.scale.y = (float) (int) (u.bottom - u.top + 1.0f);
    selectionFrame.center.x = (u.left + u.right - shift) / 2.0f;
    selectionFrame.center.y = (u.top + u.bottom - shift) / 2.0f;
    selectionFrame.orientation = 0.0;
    selectionFrame.updateCorners();
}

void KwPlacementTool::refreshSelectionFrame()
{
    rebuildSelectionFrame (false);

    // The picture's last pixel is inclusive: a width of 800 renders from 0 to 799.
    if (auto* c = getCanvas())
        if (auto* picture = c->getImage())
            renderRegion ({ 0.0f, 0.0f, (float) picture->getWidth() - 1.0f, (float) picture->getHeight() - 1.0f }, false);
}

void KwPlacementTool::selectItem (KwPlacement* item, bool toggle)
{
    // Committed before any flag changes, so the owner hears the final nudge while the old
    // selection still stands.
    commitNudge();

    // The frame first becomes a unit square at the origin, and stays so when there is no owner or
    // the selection is cleared.
    selectionFrame.center = { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    selectionFrame.scale = { 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    selectionFrame.orientation = 0.0;
    selectionFrame.isSelected = false;
    selectionFrame.updateCorners();

    if (callback == nullptr)
        return;

    const auto items = callback->getItems (*this);

    if (item != nullptr)
    {
        if (toggle)
        {
            item->isSelected = ! item->isSelected;
        }
        else
        {
            for (auto* other : items)
            {
                other->updateCorners();
                other->isSelected = false;
            }

            item->isSelected = true;
        }

        activeIndex = indexOf (items, item);
        rebuildSelectionFrame (false);
        // After a toggle the item passed may have just been deselected; the owner has to read its
        // flag.
        callback->selectionChanged (*this, item);
    }
    else
    {
        for (auto* other : items)
            other->isSelected = false;

        callback->selectionChanged (*this, nullptr);
    }
}

void KwPlacementTool::setActive (bool shouldBeActive)
{
    // The final notification goes out before the base class deactivates the tool.
    if (! shouldBeActive)
        commitNudge();

    KwTool::setActive (shouldBeActive);

    // Flags and placements belong to the owner and may have changed while the tool was inactive.
    if (shouldBeActive)
        rebuildSelectionFrame (false);
}

//==============================================================================
bool KwPlacementTool::hitTestItems (juce::Point<float> picturePoint)
{
    if (callback == nullptr)
        return false;

    for (auto* item : callback->getItems (*this))
    {
        item->updateCorners();

        if (covers (*item, picturePoint))
            return true;
    }

    const auto selected = getSelectedItems();

    // With several items selected the shared frame takes over from the items' own handles. Its
    // inside counts too, so a press in a gap between the selected items is a hit.
    if (selected.size() >= 2)
    {
        auto& f = selectionFrame;
        f.updateCorners();

        if (pressViewPoint.getDistanceFrom (getItemButtonPosition (f, 0)) < handleRadius)
            return true;

        for (auto* corner : { &f.corner0, &f.corner1, &f.corner2, &f.corner3 })
            if (viewDistance (pressViewPoint, *corner) < handleRadius)
                return true;

        if (covers (f, picturePoint))
            return true;

        if (showFrameHandles)
            for (int edge = 0; edge < 4; ++edge)
                if (pressViewPoint.getDistanceFrom (toView (KwStrokePoint (edgeMidpoint (f, edge).x, edgeMidpoint (f, edge).y))) < handleRadius)
                    return true;

        return false;
    }

    if (selected.size() == 1)
    {
        auto& item = *selected.front();

        for (auto* corner : { &item.corner0, &item.corner1, &item.corner2, &item.corner3 })
            if (viewDistance (pressViewPoint, *corner) < handleRadius)
                return true;

        if (showEdgeHandles)
            for (int edge = 0; edge < 4; ++edge)
                if (viewDistance (pressViewPoint, KwStrokePoint (edgeMidpoint (item, edge).x, edgeMidpoint (item, edge).y)) < handleRadius)
                    return true;

        const bool buttonFlags[3] = { showCloseButton, showEditButton, showCloneButton };

        for (int b = 0; b < 3; ++b)
            if (buttonFlags[b] && pressViewPoint.getDistanceFrom (getItemButtonPosition (item, b)) < handleRadius)
                return true;

        return covers (item, picturePoint);
    }

    return false;
}

//==============================================================================
bool KwPlacementTool::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isCommandDown() && ! mods.isAltDown();
    const int code = key.getKeyCode();

    if (plain && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey))
    {
        // The owner may delete the nudged items: finish the nudge while they still exist.
        commitNudge();

        if (callback != nullptr)
            callback->deleteSelection (*this);

        return false;
    }

    const bool ctrlAlone = (mods.isCtrlDown() || mods.isCommandDown()) && ! mods.isShiftDown() && ! mods.isAltDown();

    // Accepts the letter in either case; the range check keeps key codes outside a single byte
    // away from the character conversion.
    if (ctrlAlone && code > 0 && code < 256 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code) == 'a')
    {
        if (allowMultipleSelection && callback != nullptr)
        {
            const auto items = callback->getItems (*this);

            if (! items.empty())
            {
                commitNudge();

                for (auto* item : items)
                    item->isSelected = true;

                rebuildSelectionFrame (true);
                // Null here means no single item is meant, although all are now selected. Clearing
                // the selection sends the same null, so the owner must read the flags to tell the
                // two apart.
                callback->selectionChanged (*this, nullptr);

                if (auto* c = getCanvas())
                    c->repaintWholeView();
            }
        }

        return false;
    }

    if (plain)
    {
        if (code == juce::KeyPress::rightKey) { nudge (1, 0);  return true; }
        if (code == juce::KeyPress::leftKey)  { nudge (-1, 0); return true; }
        if (code == juce::KeyPress::upKey)    { nudge (0, -1); return true; }
        if (code == juce::KeyPress::downKey)  { nudge (0, 1);  return true; }
    }

    return false;
}

// Filters the stored pointers against the owner's list, keeping their order, so items deleted
// during a nudge are not touched.
std::vector<KwPlacement*> KwPlacementTool::liveNudgedItems()
{
    std::vector<KwPlacement*> live;

    if (callback == nullptr)
        return live;

    const auto items = callback->getItems (*this);

    for (auto* item : nudgedItems)
        if (indexOf (items, item) >= 0)
            live.push_back (item);

    return live;
}

void KwPlacementTool::nudge (int dx, int dy)
{
    if (callback == nullptr || getSelectedItems().empty())
        return;

    ++nudgeRepeatCount;
    // The first 20 repeats move by 1 picture pixel, later ones by 5: holding a key for 25 repeats
    // moves 20 + 5 * 5 = 45 pixels.
    const float step = nudgeRepeatCount < 21 ? 1.0f : 5.0f;

    if (! nudging)
    {
        // Items and snapshots are taken only when a nudge begins, so a whole run of key presses is
        // reported as one change from its starting placement.
        nudgedItems = getSelectedItems();
        nudgeSnapshots.clear();

        for (auto* item : nudgedItems)
            nudgeSnapshots.push_back (*item);
    }

    const auto items = liveNudgedItems();

    if (items.empty())
        return;

    const auto before = getItemsBounds (items);

    for (auto* item : items)
    {
        const KwPlacement previous (*item);
        item->center.x += step * (float) dx;
        item->center.y += step * (float) dy;
        // Corners must be current before the constraints look at the item.
        item->updateCorners();

        for (auto* c : constraints)
            if (c->constrainMove (*item, previous))
                break;
    }

    auto region = unite (before, getItemsBounds (items));
    // The margin is 95 view pixels turned into picture pixels: 47.5 at zoom 2.
    region.expand (95.0f / zoom());

    callback->placementChanged (*this, items.front(), nudgeSnapshots.front(), false);
    renderRegion (region, true);
    // A new press cancels the commit scheduled by the last release, so presses less than a second
    // apart join into one nudge.
    stopTimer (nudgeTimerId);
    nudging = true;
}

bool KwPlacementTool::keyStateChanged (bool keyIsDown)
{
    // A release starts a one-second wait before the commit and resets the repeat count, so a nudge
    // resumed in that time begins with small steps again.
    if (! keyIsDown && nudging)
    {
        nudgeRepeatCount = 0;
        startTimer (nudgeTimerId, 1000);
        return true;
    }

    return false;
}

void KwPlacementTool::commitNudge()
{
    if (! nudging)
        return;

    stopTimer (nudgeTimerId);
    // Cleared before the owner is called, so a callback that leads back here, for example through
    // selectItem, returns at once instead of committing twice.
    nudging = false;
    nudgeRepeatCount = 0;

    const auto items = liveNudgedItems();

    // Only the first nudged item is reported, with its own snapshot; when the owner dropped it
    // meanwhile there is nothing left to report against.
    if (callback != nullptr && ! items.empty() && ! nudgedItems.empty() && items.front() == nudgedItems.front())
    {
        callback->placementChanged (*this, items.front(), nudgeSnapshots.front(), true);
        renderRegion (getItemsBounds (items), false);
    }

    nudgedItems.clear();
    nudgeSnapshots.clear();
}

void KwPlacementTool::timerCallback (int timerID)
{
    // The timer would repeat; stopping it first makes it fire once.
    stopTimer (timerID);

    if (timerID == nudgeTimerId)
        commitNudge();
}

//==============================================================================
KwPlacement* KwPlacementTool::topmostUnder (juce::Point<float> p, const std::vector<KwPlacement*>& items)
{
    // Walks backwards because later items in the list lie on top.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
    {
        (*it)->updateCorners();

        if (covers (**it, p))
            return *it;
    }

    return nullptr;
}

void KwPlacementTool::canvasMouseMove (const PointerRecord& e)
{
    auto* c = getCanvas();

    if (callback == nullptr || c == nullptr)
        return;

    const auto items = callback->getItems (*this);

    if (items.empty())
        return;

    // The stored pointer is checked before its bounds are read below, as the owner may have
    // deleted that item since the last move.
    auto* old = indexOf (items, hoveredItem) >= 0 ? hoveredItem : nullptr;
    auto* now = topmostUnder (c->viewToImage (e.position), items);
    hoveredItem = now;

    if (now == old)
        return;

    // Covers both the item left and the item entered, so the old hover drawing is cleared in the
    // same repaint as the new one appears.
    auto region = unite (old != nullptr ? old->boundingBox() : KwFloatRect::empty(),
                         now != nullptr ? now->boundingBox() : KwFloatRect::empty());
    region.expand (5.0f * zoom());
    repaintPictureRect (region);
}
