/*
 * Edits pictures that sit on several layers at once, one by one or as a group. The layer selection
 * is the picture selection: every operation asks the layers afresh which pictures are selected,
 * and the owning layer hears of each change. A press chooses dragMode and stores snapshots, drag
 * steps change the placements, and the release reports the change with those snapshots. With two
 * or more pictures a shared group frame takes the handles. Arrow keys run a separate edit that is
 * committed a second after the key release, or earlier by another action.
 */
#include "dormant/tools/placement/KwLayerFunStuffPlacementTool.h"

#include "dormant/tools/placement/PlacementToolHelpers.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/Layer.h"
#include "layers/LayerCallback.h"
#include "layers/LayerManager.h"
#include "widgets/KwControlChangedCallback.h"

#include <cmath>

using namespace PlacementToolHelpers;

namespace
{
    // View pixels. It serves both as the distance of the button row from the picture's edge and as
    // the distance between neighbouring buttons.
    constexpr float buttonSpacing = 34.0f;

    // A vector of zero length comes back as zero instead of being divided by zero, which matters
    // for a picture whose edge has shrunk to a point in the view.
    juce::Point<float> unit (juce::Point<float> v)
    {
        const float length = v.getDistanceFromOrigin();
        return length > 0.0f ? v / length : juce::Point<float>();
    }

    bool isCornerOrEdge (int mode) noexcept { return isCornerMode (mode) || isEdgeMode (mode); }

    // Tests a range of values, so the button modes must stay between dragEditButton and
    // dragResetButton. canvasMouseDrag relies on this to ignore pointer movement after a press on
    // a button.
    bool isAnyButton (int mode) noexcept { return mode >= dragEditButton && mode <= KwLayerFunStuffPlacementTool::dragResetButton; }

    // Leaves an empty or all-zero rectangle as it is. Expanding it would turn "nothing to repaint"
    // into a real region around the origin.
    KwFloatRect widened (KwFloatRect r, float margin)
    {
        if (! (r == KwFloatRect::empty()) && ! (r.left == 0.0f && r.top == 0.0f && r.right == 0.0f && r.bottom == 0.0f))
            r.expand (margin);

        return r;
    }

    // Taken before calling out to layers or the panel. Such a call may delete pictures, and a weak
    // reference then reads as null where a plain pointer would dangle.
    std::vector<juce::WeakReference<KwFunItem>> weakList (const std::vector<KwFunItem*>& items)
    {
        return { items.begin(), items.end() };
    }
}

KwLayerFunStuffPlacementTool::KwLayerFunStuffPlacementTool (const juce::String& name, const juce::Image& normal,
                                                            const juce::Image& over, const juce::Image& down)
    : KwFunStuffPlacementTool (name, normal, over, down)
{
    // Sets the idle state: no press in progress and a placeholder group frame until two or more
    // pictures are selected.
    dragMode = dragNone;
    resetGroupFrame();
}

KwLayerFunStuffPlacementTool::~KwLayerFunStuffPlacementTool()
{
    stopTimer (nudgeTimerId);

    // A tool that goes while in use gives the holder back, as a deactivation does.
    if (isActive())
        tellToolHolder (true);

    // The panel holds this tool as a delegate, so the registration must end before the tool is
    // gone.
    if (layerPanel != nullptr)
        layerPanel->removeLayerChangedDelegate (this);
}

// Switches to another stack and panel; either may be null, in which case the tool finds no
// pictures.
void KwLayerFunStuffPlacementTool::setLayers (LayerManager* stack, KwLayerPanelAccess* panel)
{
    // Must come before the pointers change: the commit looks up the owners of the nudged pictures
    // in the old stack.
    commitPictureNudge();

    if (layerPanel != nullptr)
        layerPanel->removeLayerChangedDelegate (this);

    layerStack = stack;
    layerPanel = panel;

    if (layerPanel != nullptr)
        layerPanel->addLayerChangedDelegate (this);

    // The argument is ignored there, so null serves as a plain refresh of the view, the option
    // panel and the group frame.
    layerChanged (nullptr);
}

//==============================================================================
std::vector<KwFunItem*> KwLayerFunStuffPlacementTool::getAllItems()
{
    std::vector<KwFunItem*> all;

    if (layerPanel == nullptr || layerStack == nullptr)
        return all;

    // Starts at 1, so layer 0 is not asked for pictures. The result runs from bottom to top, first
    // by layer and then by each owner's list; topmostUnder walks it backwards for that reason.
    for (int i = 1; i < layerStack->getNumLayers(); ++i)
        if (auto* owner = dynamic_cast<KwFunStuffPlacementToolCallback*> (layerStack->getLayer (i)))
            for (auto& item : owner->getItems (*this))
                if (item != nullptr)
                    all.push_back (item.get());

    return all;
}

// Searches the layers for the picture by address and does not read through item, so a pointer that
// is no longer in any list simply gives two nulls. Callers must check the result.
KwLayerFunStuffPlacementTool::Found KwLayerFunStuffPlacementTool::findOwner (const KwFunItem* item)
{
    if (item == nullptr || layerPanel == nullptr || layerStack == nullptr)
        return {};

    for (int i = 1; i < layerStack->getNumLayers(); ++i)
    {
        auto* layer = layerStack->getLayer (i);

        if (auto* owner = dynamic_cast<KwFunStuffPlacementToolCallback*> (layer))
            for (auto& each : owner->getItems (*this))
                if (each.get() == item)
                    return { layer, owner };
    }

    return {};
}

Layer* KwLayerFunStuffPlacementTool::findLayerOfItem (const KwFunItem* item)                            { return findOwner (item).layer; }
KwFunStuffPlacementToolCallback* KwLayerFunStuffPlacementTool::findCallbackOfItem (const KwFunItem* item) { return findOwner (item).callback; }

// Selection belongs to the layer, so all pictures of one layer are selected or deselected
// together.
bool KwLayerFunStuffPlacementTool::isItemSelected (const KwFunItem* item)
{
    auto* layer = findLayerOfItem (item);
    return layer != nullptr && layer->isSelected();
}

// Returns the pictures of the selected layers in stack order, bottom first. The press snapshots
// are paired with this list by index, so the order must stay the same for as long as a drag lasts.
std::vector<KwFunItem*> KwLayerFunStuffPlacementTool::getSelectedPictures()
{
    std::vector<KwFunItem*> selected;

    if (layerPanel == nullptr || layerStack == nullptr)
        return selected;

    for (int i = 1; i < layerStack->getNumLayers(); ++i)
    {
        auto* layer = layerStack->getLayer (i);

        if (auto* owner = dynamic_cast<KwFunStuffPlacementToolCallback*> (layer); owner != nullptr && layer->isSelected())
            for (auto& item : owner->getItems (*this))
                if (item != nullptr)
                    selected.push_back (item.get());
    }

    return selected;
}

std::vector<KwPlacement*> KwLayerFunStuffPlacementTool::getSelectedItems()
{
    auto pictures = getSelectedPictures();
    return { pictures.begin(), pictures.end() };
}

KwFloatRect KwLayerFunStuffPlacementTool::getPicturesBounds (const std::vector<KwFunItem*>& pictures)
{
    return getItemsBounds ({ pictures.begin(), pictures.end() });
}

//==============================================================================
void KwLayerFunStuffPlacementTool::resetGroupFrame()
{
    // A frame of size one at the origin stands in while there is no group. It keeps a former
    // group's size and rotation from leaking into the next selection.
    groupFrame.center = { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    groupFrame.scale = { 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    groupFrame.orientation = 0.0;
    groupFrame.updateCorners();
}

// Fits the group frame upright around the selected pictures. The size is cut to whole pixels after
// adding one: edges at 10.2 and 109.9 give 99.7 + 1 = 100.7, so 100 wide, centred at 60.05.
// Rotation restarts at zero, whatever the pictures' own angles are.
void KwLayerFunStuffPlacementTool::rebuildGroupFrame()
{
    const auto u = getPicturesBounds (getSelectedPictures());
    groupFrame.scale.x = (float) (int) (u.right - u.left + 1.0f);
    groupFrame.scale.y = (float) (int) (u.bottom - u.top + 1.0f);
    groupFrame.center.x = (u.left + u.right) / 2.0f;
    groupFrame.center.y = (u.top + u.bottom) / 2.0f;
    groupFrame.orientation = 0.0;
    groupFrame.updateCorners();
}

// Selects the layer that owns item, or passes null on to the panel. Pending nudges are committed
// first, while their pictures are still the ones being edited, and the group frame is rebuilt
// afterwards if two or more pictures end up selected.
void KwLayerFunStuffPlacementTool::selectItemLayer (KwFunItem* item, bool additive)
{
    commitPictureNudge();
    resetGroupFrame();

    if (layerPanel == nullptr)
        return;

    if (item == nullptr)
    {
        layerPanel->selectLayer (nullptr, additive);
        return;
    }

    auto* layer = findLayerOfItem (item);

    if (layer == nullptr)
        return;

    // A plain press on an already selected layer changes nothing, so a selection of several layers
    // is not reduced to this one.
    if (layer->isSelected() && ! additive)
        return;

    layerPanel->selectLayer (layer, additive);

    if (getSelectedPictures().size() >= 2)
        rebuildGroupFrame();
}

// Removes every layer that holds a selected picture, together with whatever else is on it. The
// nudge is committed first because a picture that has left the stack no longer has an owner to
// notify.
void KwLayerFunStuffPlacementTool::removeSelectedLayers()
{
    commitPictureNudge();

    if (layerPanel == nullptr)
        return;

    // Collect the layers first: every removal changes the stack and the selection.
    std::vector<Layer*> layers;

    // One layer can hold several selected pictures; the search keeps it from being listed, and
    // later removed, twice.
    for (auto* picture : getSelectedPictures())
        if (auto* layer = findLayerOfItem (picture); layer != nullptr && std::find (layers.begin(), layers.end(), layer) == layers.end())
            layers.push_back (layer);

    // Looks each layer up again before removing it, since an earlier removal in this loop may
    // already have changed the stack.
    for (auto* layer : layers)
        if (layerStack != nullptr && layerStack->findLayer (layer) < layerStack->getNumLayers())
            layerPanel->removeLayer (layer);
}

void KwLayerFunStuffPlacementTool::buttonClicked (juce::Button* button)
{
    // The button is recognised by its component name, so renaming it would send the click to the
    // base tool instead.
    if (button != nullptr && button->getName() == "resetToolButton")
        resetSelectedItems();
    else
        KwFunStuffPlacementTool::buttonClicked (button);
}

void KwLayerFunStuffPlacementTool::resetSelectedItems()
{
    // resetItem runs the layer's own code, which may drop pictures, so each one is checked again
    // and its owner looked up just before the call.
    for (auto& picture : weakList (getSelectedPictures()))
        if (auto* item = picture.get())
            if (auto* owner = findCallbackOfItem (item))
                owner->resetItem (item);
}

// Reports one change to the owners of all items. items and snapshots are paired by index and any
// surplus in the longer list is ignored. Each owner gets the same region, the bounds of all items
// at their present place, and its picture's earlier placement.
void KwLayerFunStuffPlacementTool::notifyChanges (const std::vector<KwFunItem*>& items, const std::vector<KwPlacement>& snapshots, bool final)
{
    const auto region = getPicturesBounds (items);
    const auto live = weakList (items);

    for (size_t j = 0; j < live.size() && j < snapshots.size(); ++j)
        if (auto* item = live[j].get())
            if (auto* owner = findCallbackOfItem (item))
                owner->placementChanged (*this, item, KwPlacement (snapshots[j]), region, final);

    // One undo snapshot covers the whole batch and is pushed after all owners have been told.
    // Steps with final false push none, so a long drag becomes a single undo entry.
    if (final)
        if (auto* controller = getController())
            controller->pushUndoSnapshot();
}

// Pairs the present selection with the snapshots taken in canvasMouseDown, so it is meant for the
// span between a press and its release.
void KwLayerFunStuffPlacementTool::notifySelectedItems (bool final)
{
    notifyChanges (getSelectedPictures(), pictureSnapshots, final);
}

void KwLayerFunStuffPlacementTool::notifyNudgedItems (bool final)
{
    std::vector<KwFunItem*> items;
    std::vector<KwPlacement> snapshots;

    // A picture deleted during the nudge is left out together with its snapshot, which keeps the
    // pairs aligned: if the second of three is gone, pictures 0 and 2 go out with snapshots 0 and
    // 2.
    for (size_t i = 0; i < nudgedPictures.size() && i < pictureNudgeSnapshots.size(); ++i)
        if (auto* item = nudgedPictures[i].get())
        {
            items.push_back (item);
            snapshots.push_back (pictureNudgeSnapshots[i]);
        }

    notifyChanges (items, snapshots, final);
}

void KwLayerFunStuffPlacementTool::announceSelection()
{
    const auto selected = getSelectedPictures();

    // With no selection or a group there is no single picture to name, so no owner is told.
    if (selected.size() == 1)
        if (auto* owner = findCallbackOfItem (selected.front()))
            owner->selectionChanged (*this, selected.front());
}

// Ends a run of arrow-key moves and reports it as one final change. It may be called at any time:
// without a pending run it just stops the timer.
void KwLayerFunStuffPlacementTool::commitPictureNudge()
{
    stopTimer (nudgeTimerId);

    if (! picturesNudging)
        return;

    // Cleared before the owners are notified. They may cause a call back into this method, which
    // then returns early instead of committing the same run twice.
    picturesNudging = false;
    pictureRepeatCount = 0;
    notifyNudgedItems (true);
    // The lists can be emptied only now, because notifyNudgedItems has just read them.
    nudgedPictures.clear();
    pictureNudgeSnapshots.clear();
}

//==============================================================================
void KwLayerFunStuffPlacementTool::enableOptionPanelForSelection()
{
    // The option panel describes a single picture, so it is disabled for an empty selection and
    // for a group alike; the controller's default tool follows the same state.
    const bool onePicture = getSelectedPictures().size() == 1;
    getOptionPanel().setEnabled (onePicture);
    tellToolHolder (onePicture);
}

void KwLayerFunStuffPlacementTool::tellToolHolder (bool enable)
{
    // The holder follows this tool's selection only while the tool is in use.
    if (! isActive())
        return;

    // The default tool may be this very tool. It is left out so that an empty selection cannot
    // disable the tool that is in use.
    if (auto* owner = getController())
        if (auto* holder = dynamic_cast<juce::Component*> (owner->getDefaultTool()); holder != nullptr && holder != this)
            holder->setEnabled (enable);
}

void KwLayerFunStuffPlacementTool::layerChanged (Layer* layer)
{
    (void) layer;

    if (auto* c = getCanvas())
        c->repaintWholeView();

    // The selection may have changed outside this tool, so the panel state and the group frame are
    // derived anew. The frame is reset first, so that dropping to one picture or none leaves no
    // old group frame behind.
    enableOptionPanelForSelection();
    resetGroupFrame();

    if (getSelectedPictures().size() >= 2)
        rebuildGroupFrame();
}

void KwLayerFunStuffPlacementTool::setActive (bool shouldBeActive)
{
    // Both calls must run before the base class is told: tellToolHolder does nothing once
    // isActive() is false, and the default tool would then stay disabled.
    if (! shouldBeActive)
    {
        commitPictureNudge();
        tellToolHolder (true);
    }

    // Goes directly to KwPlacementTool, past the override in KwFunStuffPlacementTool. What follows
    // needs the tool to be active already.
    KwPlacementTool::setActive (shouldBeActive);

    if (! shouldBeActive)
        return;

    enableOptionPanelForSelection();

    if (getSelectedPictures().size() >= 2)
        rebuildGroupFrame();
}

void KwLayerFunStuffPlacementTool::timerCallback (int timerID)
{
    // The one-second pause after the last arrow key has passed, so the nudge is final. Other
    // timers belong to the base class.
    if (timerID == nudgeTimerId)
        commitPictureNudge();
    else
        KwFunStuffPlacementTool::timerCallback (timerID);
}

//==============================================================================
bool KwLayerFunStuffPlacementTool::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Arrow and delete keys act without modifiers; any combination is left to other key handlers.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    const int code = key.getKeyCode();

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        commitPictureNudge();

        if (auto* panel = dynamic_cast<KwControlChangedCallback*> (layerPanel))
        {
            // The panel is told as if its own remove button had been clicked and recognises it by
            // name. The button lives on the stack for this one call, so the receiver must not keep
            // the pointer.
            juce::ImageButton removeButton ("removeLayerButton");
            panel->controlChanged (&removeButton);
        }
        else
        {
            removeSelectedLayers();
        }

        return false;
    }

    if (code == juce::KeyPress::rightKey) { nudgePictures (1, 0);  return true; }
    if (code == juce::KeyPress::leftKey)  { nudgePictures (-1, 0); return true; }
    if (code == juce::KeyPress::upKey)    { nudgePictures (0, -1); return true; }
    if (code == juce::KeyPress::downKey)  { nudgePictures (0, 1);  return true; }

    return false;
}

// Moves the pictures at once and leaves the final report to commitPictureNudge, so that a run of
// key presses counts as one change.
void KwLayerFunStuffPlacementTool::nudgePictures (int dx, int dy)
{
    ++pictureRepeatCount;
    // In picture pixels: the first 20 repeats move by 1 and later ones by 5. Holding a key for 25
    // repeats moves 20 + 5 * 5 = 45 pixels.
    const float step = pictureRepeatCount < 21 ? 1.0f : 5.0f;

    // The pictures and their placements are recorded on the first key of a run. Later keys move
    // the same pictures, and the commit compares with the place where the run began.
    if (! picturesNudging)
    {
        const auto selected = getSelectedPictures();
        nudgedPictures = weakList (selected);
        pictureNudgeSnapshots.clear();

        for (auto* item : selected)
            pictureNudgeSnapshots.push_back (*item);
    }

    std::vector<KwFunItem*> live;

    for (auto& ref : nudgedPictures)
        if (auto* item = ref.get())
            live.push_back (item);

    const auto before = getPicturesBounds (live);

    for (auto* item : live)
    {
        item->center.x += step * (float) dx;
        item->center.y += step * (float) dy;
        item->updateCorners();
    }

    // The repaint margin must cover the handles around the outline. A group frame or edge handles
    // need 95 view pixels, otherwise 25 will do; dividing by the zoom gives picture pixels, so 95
    // at zoom 2 becomes 47.5.
    const bool wide = live.size() >= 2 || (live.size() == 1 && live.front()->freeFormAspect);
    const auto region = widened (unite (before, getPicturesBounds (live)), (wide ? 95.0f : 25.0f) / zoom());

    picturesNudging = true;

    if (reportSteps)
        notifyNudgedItems (false);

    renderRegion (region, true);
    // A release between two taps has started the commit timer. Stopping it here lets the run
    // continue.
    stopTimer (nudgeTimerId);
}

// A key release sets the step back to one pixel and starts the wait of 1000 ms. The next arrow key
// stops that timer, so quick taps are gathered into a single commit.
bool KwLayerFunStuffPlacementTool::keyStateChanged (bool keyIsDown)
{
    if (keyIsDown || ! picturesNudging)
        return false;

    pictureRepeatCount = 0;
    startTimer (nudgeTimerId, 1000);
    return true;
}

//==============================================================================
juce::Point<float> KwLayerFunStuffPlacementTool::getPictureButtonPosition (KwFunItem& item, float s, int index)
{
    item.updateCorners();
    const auto c0 = toView (item.corner0), c2 = toView (item.corner2);
    // The unit vector that points from the corner0 to corner2 edge into the picture, with y
    // downwards: at orientation 0 it is (0, 1), which puts the row s view pixels below the edge.
    const auto inward = juce::Point<float> ((float) std::sin (item.orientation), (float) std::cos (item.orientation));
    const auto m = (c0 + c2) * 0.5f + inward * s;
    const auto t = unit (c2 - c0);
    // Counts the places in the row: close has one, edit and lock share one, clone has one. With s
    // = 34, three places lie at -34, 0 and 34 along the edge, two at -17 and 17.
    const int k = 1 + ((item.editButtonEnabled || item.lockButtonEnabled) ? 1 : 0) + (item.cloneButtonEnabled ? 1 : 0);

    switch (index)
    {
        case 0:
            // With two places the close button takes the side its neighbour leaves free. On an
            // edge too short for the other buttons it stays in the middle.
            if (k == 2 && isLongEnough (item))
                return item.cloneButtonEnabled ? m - t * (s / 2.0f) : m + t * (s / 2.0f);
            return m;
        case 1:  return k == 3 ? m - t * s : m - t * (s / 2.0f);
        case 2:  return k == 3 ? m + t * s : m + t * (s / 2.0f);
        // The reset button sits on the middle of the opposite edge, apart from the row.
        case 4:  return (toView (item.corner1) + toView (item.corner3)) * 0.5f;
        default: return m;
    }
}

// Tells whether a press at p, in picture pixels, would meet a picture or a handle or button of the
// selection; if not, canvasMouseDown may start a marquee. Locked pictures and those on hidden
// layers count as hits too.
bool KwLayerFunStuffPlacementTool::hitTestItems (juce::Point<float> p)
{
    const auto all = getAllItems();
    auto* c = getCanvas();

    if (c == nullptr)
        return false;

    const auto v = c->imageToView (p);

    for (auto* item : all)
    {
        item->updateCorners();

        if (covers (*item, p))
            return true;
    }

    const auto selected = getSelectedPictures();
    // Handles are measured in view pixels, so they are equally easy to grab at any zoom.
    const auto near = [&] (const KwStrokePoint& point) { return viewDistance (v, point) < handleRadius; };
    const auto nearEdge = [&] (const KwPlacement& placement)
    {
        for (int edge = 0; edge < 4; ++edge)
        {
            const auto m = edgeMidpoint (placement, edge);
            if (near (KwStrokePoint (m.x, m.y)))
                return true;
        }
        return false;
    };

    if (selected.size() >= 2)
    {
        groupFrame.updateCorners();
        return near (groupFrame.corner0) || near (groupFrame.corner1) || near (groupFrame.corner2) || near (groupFrame.corner3)
            || covers (groupFrame, p) || (showFrameHandles && nearEdge (groupFrame));
    }

    if (selected.size() == 1)
    {
        auto& q = *selected.front();

        return near (q.corner0) || near (q.corner1) || near (q.corner2) || near (q.corner3)
            || (showEdgeHandles && nearEdge (q))
            || (showCloseButton && v.getDistanceFrom (getPictureButtonPosition (q, buttonSpacing, 0)) < handleRadius)
            || (showEditButton && v.getDistanceFrom (getPictureButtonPosition (q, buttonSpacing, 1)) < handleRadius)
            || (showCloneButton && v.getDistanceFrom (getPictureButtonPosition (q, buttonSpacing, 2)) < handleRadius);
    }

    return false;
}

// Returns the topmost unlocked picture under p on a visible layer. A locked one does not block
// those below it: with a locked picture on top of an unlocked one, the lower is returned. The
// topmost locked picture is the fallback, if the caller allows it, as hovering does and selecting
// does not.
KwFunItem* KwLayerFunStuffPlacementTool::topmostUnder (juce::Point<float> p, bool allowLocked)
{
    const auto all = getAllItems();
    KwFunItem* locked = nullptr;

    for (auto it = all.rbegin(); it != all.rend(); ++it)
    {
        auto* item = *it;
        item->updateCorners();
        auto* layer = findLayerOfItem (item);

        if (layer == nullptr || ! layer->isVisible() || ! covers (*item, p))
            continue;

        if (! item->locked)
            return item;

        if (locked == nullptr)
            locked = item;
    }

    return allowLocked ? locked : nullptr;
}

// Changes the selection without starting a drag: dragMode stays dragNone, so a newly selected
// picture can be moved from the next press on.
void KwLayerFunStuffPlacementTool::selectUnder (juce::Point<float> p, bool ctrl)
{
    if (auto* picture = topmostUnder (p, false))
    {
        selectItemLayer (picture, ctrl);
    }
    else
    {
        dragMode = dragNone;
        currentItem = nullptr;
        selectItemLayer (nullptr, ctrl);
    }

    if (auto* c = getCanvas())
        c->repaintWholeView();
}

bool KwLayerFunStuffPlacementTool::rendersWhileDragging()
{
    auto* owner = findCallbackOfItem (currentItem.get());
    // The owner of the current picture decides for the whole drag; in a group that is the first,
    // bottom-most selected picture. Without an owner, steps are rendered.
    return owner == nullptr || owner->shouldRenderWhileDragging();
}

void KwLayerFunStuffPlacementTool::wholePictureRender (bool duringDrag)
{
    if (auto* c = getCanvas())
        renderRegion (c->getImageBounds(), duringDrag);
}

//==============================================================================
void KwLayerFunStuffPlacementTool::canvasMouseDown (const PointerRecord& e)
{
    auto* c = getCanvas();

    if (c == nullptr)
        return;

    // While a nudge awaits its commit, the press is swallowed. Its drag would otherwise mix with
    // placements that have not been reported yet.
    if (picturesNudging)
    {
        dragMode = dragNone;
        return;
    }

    const auto p = c->viewToImage (e.position);

    // A second pointer turns the press into a canvas gesture for the base tool. pictureGesture
    // stays set after one pointer lifts, so the remaining one cannot start dragging a picture.
    if (c->getPointerCount() == 2)
    {
        pictureGesture = true;
        KwTool::canvasMouseDown (e);
    }

    if (pictureGesture || c->getPointerCount() != 1)
    {
        marqueeStart = p;
        return;
    }

    dragMode = dragNone;
    axisLock = 0;
    pictureSnapshots.clear();

    const auto selected = getSelectedPictures();

    // Copies of the placements before the press changes anything. They are handed to the owners as
    // the previous state and serve as the fixed line for shift moves.
    for (auto* item : selected)
        pictureSnapshots.push_back (*item);

    if (getAllItems().empty())
        return;

    const auto v = e.position;
    pressViewPoint = v;
    grabPoint = p;

    if (allowMarquee && ! hitTestItems (p))
    {
        dragMode = dragMarquee;
        marqueeStart = marqueeEnd = p;
        return;
    }

    bool selectBelow = false;

    // Three cases: nothing selected looks for a picture below, a group goes to pressGroup, and
    // ctrl toggles. Exactly one selected picture without ctrl is left to pressSingle.
    if (e.ctrlDown || selected.size() != 1)
    {
        if (selected.empty() && ! e.ctrlDown)
        {
            selectBelow = true;
        }
        else if (! e.ctrlDown)
        {
            pressGroup (v, p, selectBelow);
        }
        else
        {
            KwFunItem* toggled = nullptr;

            // Ctrl on an already selected picture hands that one to the additive selection. Other
            // spots fall through to selectUnder, which picks the topmost unlocked picture.
            for (auto* item : selected)
            {
                auto* layer = findLayerOfItem (item);

                if (! item->locked && covers (*item, p) && layer != nullptr && layer->isVisible())
                {
                    toggled = item;
                    break;
                }
            }

            if (toggled != nullptr)
                selectItemLayer (toggled, true);
            else
                selectBelow = true;
        }
    }
    else
    {
        pressSingle (*selected.front(), v, p, selectBelow);
    }

    if (selectBelow)
        selectUnder (p, e.ctrlDown);

    if (dragMode == dragNone && e.ctrlDown)
        c->repaintWholeView();

    if (currentItem != nullptr && (isCornerOrEdge (dragMode) || dragMode == dragMove) && rendersWhileDragging())
        wholePictureRender (true);

    // Also the starting point of a group move: dragPictures measures from it to choose the axis
    // when shift is held.
    marqueeStart = p;
}

// Decides what a press does to a group: a corner scales and turns it, the inside of the frame
// moves it, and anything else sets selectBelow so that the caller picks a picture at that point.
void KwLayerFunStuffPlacementTool::pressGroup (juce::Point<float> v, juce::Point<float> p, bool& selectBelow)
{
    previousGroupFrame = groupFrame;
    auto& f = groupFrame;
    f.updateCorners();
    const float d[4] = { viewDistance (v, f.corner0), viewDistance (v, f.corner1), viewDistance (v, f.corner2), viewDistance (v, f.corner3) };
    const bool cornerNear = std::min ({ d[0], d[1], d[2], d[3] }) < handleRadius;
    const bool onFrame = covers (f, p);

    if (! cornerNear && ! onFrame)
    {
        selectBelow = true;
        return;
    }

    float n = std::min ({ 5000.0f, d[0], d[1], d[2], d[3] });

    // corner0 and corner3 are diagonally opposite. When the frame is under 50 view pixels across,
    // the corner handles cover nearly all of it, so a press closest to the centre counts as a
    // move.
    if (toView (f.corner0).getDistanceFrom (toView (f.corner3)) < 50.0f)
        n = std::min (n, viewDistance (v, f.center));

    const float lever = p.getDistanceFrom ({ f.center.x, f.center.y });

    // A grab closer than a pixel to the centre has no lever to scale with: it moves instead.
    if (cornerNear && (n == d[0] || n == d[1] || n == d[2] || n == d[3]) && lever >= 1.0f)
    {
        // The angle, distance and orientation at the press are the baseline for the scaling and
        // turning in dragPictures.
        angleAtPress = angleAbout (p, f.center);
        lastDistance = lever;
        orientationAtPress = (float) f.orientation;
        // When several corners are within reach, the order 0, 2, 3, 1 decides, not the distance.
        dragMode = d[0] < handleRadius ? dragCorner0 : d[2] < handleRadius ? dragCorner0 + 2 : d[3] < handleRadius ? dragCorner0 + 3 : dragCorner0 + 1;
    }
    else if (onFrame)
    {
        dragMode = dragMove;
        grabPoint = p;
    }
    else
    {
        selectBelow = true;
    }
}

// Decides what a press does to the one selected picture. Handles go first, then the buttons, then
// a move from inside; a press that meets none of these sets selectBelow.
void KwLayerFunStuffPlacementTool::pressSingle (KwFunItem& q, juce::Point<float> v, juce::Point<float> p, bool& selectBelow)
{
    currentItem = &q;
    // A copy for the release, where canvasMouseUp uses it to tell a click from a move.
    itemAtPress = q;
    q.updateCorners();

    const float d[4] = { viewDistance (v, q.corner0), viewDistance (v, q.corner1), viewDistance (v, q.corner2), viewDistance (v, q.corner3) };
    float edge[4] = {};   // top, bottom, left, right

    for (int i = 0; i < 4; ++i)
    {
        const auto m = edgeMidpoint (q, i);
        edge[i] = viewDistance (v, KwStrokePoint (m.x, m.y));
    }

    const float b0 = v.getDistanceFrom (getPictureButtonPosition (q, buttonSpacing, 0));
    const float b1 = v.getDistanceFrom (getPictureButtonPosition (q, buttonSpacing, 1));
    const float b2 = v.getDistanceFrom (getPictureButtonPosition (q, buttonSpacing, 2));
    const float b4 = v.getDistanceFrom (getPictureButtonPosition (q, buttonSpacing, 4));
    const bool freeForm = q.freeFormAspect;
    const bool onQ = covers (q, p);
    const bool cornerNear = std::min ({ d[0], d[1], d[2], d[3] }) < handleRadius;
    const bool edgeNear = freeForm && std::min ({ edge[0], edge[1], edge[2], edge[3] }) < handleRadius;

    if (! cornerNear && ! edgeNear && ! onQ && std::min ({ b0, b1, b2, b4 }) >= handleRadius)
    {
        selectBelow = true;
        return;
    }

    // The minimum is one of the listed values unchanged, so the exact comparisons below reveal
    // which target was nearest. The close button takes part, since on a small picture it can lie
    // within reach of a corner.
    float n = std::min ({ 5000.0f, d[0], d[1], d[2], d[3], b0 });

    if (freeForm)
        n = std::min ({ n, edge[0], edge[1], edge[2], edge[3] });

    if (toView (q.corner0).getDistanceFrom (toView (q.corner3)) < 50.0f)
        n = std::min (n, viewDistance (v, q.center));

    const bool nearestIsHandle = n == d[0] || n == d[1] || n == d[2] || n == d[3]
                              || (freeForm && (n == edge[0] || n == edge[1] || n == edge[2] || n == edge[3]));
    const float lever = p.getDistanceFrom ({ q.center.x, q.center.y });
    const bool longEnough = isLongEnough (q);

    // A corner grab needs a lever of a pixel or more; otherwise the press moves the picture.
    if (! q.locked && (cornerNear || edgeNear) && nearestIsHandle && (lever >= 1.0f || ! cornerNear))
    {
        angleAtPress = angleAbout (p, q.center);
        lastDistance = lever;
        orientationAtPress = (float) q.orientation;

        // Corners win over edges that are equally within reach. The last branch needs no test,
        // because one of the eight handles is known to be near.
        if (d[0] < handleRadius)               dragMode = dragCorner0;
        else if (d[2] < handleRadius)          dragMode = dragCorner0 + 2;
        else if (d[3] < handleRadius)          dragMode = dragCorner0 + 3;
        else if (d[1] < handleRadius)          dragMode = dragCorner0 + 1;
        else if (edge[0] < handleRadius)       dragMode = dragTopEdge;
        else if (edge[1] < handleRadius)       dragMode = dragBottomEdge;
        else if (edge[2] < handleRadius)       dragMode = dragLeftEdge;
        else                                   dragMode = dragRightEdge;

        return;
    }

    // The close button must also be the nearest target, while the others just need to be within
    // reach. None of the first four buttons asks whether the picture is locked, so a locked
    // picture can still be unlocked or closed.
    if (q.closeButtonEnabled && b0 < handleRadius && n == b0)             dragMode = dragCloseButton;
    else if (q.editButtonEnabled && b1 < handleRadius && longEnough)      dragMode = dragEditButton;
    else if (q.cloneButtonEnabled && b2 < handleRadius && longEnough)     dragMode = dragCloneButton;
    else if (q.lockButtonEnabled && b1 < handleRadius && longEnough)      dragMode = dragLockButton;
    else if (b4 < handleRadius && q.locked)                               { dragMode = dragNone; selectBelow = true; }
    else if (b4 < handleRadius && q.resetButtonEnabled)                   dragMode = dragResetButton;
    else if (! q.locked && onQ)
    {
        dragMode = dragMove;
        // For a single picture this is the offset from its centre, not a point. A press at (120,
        // 80) on a picture centred at (100, 100) stores (20, -20); a drag to (130, 85) then puts
        // the centre at (110, 105), without a jump.
        grabPoint = { p.x - q.center.x, p.y - q.center.y };
    }
    else
    {
        dragMode = dragNone;
        selectBelow = true;
    }
}

//==============================================================================
void KwLayerFunStuffPlacementTool::canvasMouseDrag (const PointerRecord& e)
{
    auto* c = getCanvas();

    if (c == nullptr)
        return;

    const auto p = c->viewToImage (e.position);

    if (dragMode == dragMarquee)
    {
        // The old and the new rectangle are repainted together, so that a shrinking marquee leaves
        // no trace. The margin is 50 view pixels.
        const auto margin = 50.0f / zoom();
        auto old = spanned (marqueeStart, marqueeEnd);
        marqueeEnd = p;
        auto now = spanned (marqueeStart, marqueeEnd);
        old.expand (margin);
        now.expand (margin);
        repaintPictureRect (unite (old, now));
        return;
    }

    if (c->getPointerCount() == 2)
    {
        KwTool::canvasMouseDrag (e);
        return;
    }

    if (pictureGesture || c->getPointerCount() != 1 || dragMode == dragNone || isAnyButton (dragMode) || getAllItems().empty())
        return;

    dragPictures (e, p);
}

// Applies one drag step to the selected pictures. Single moves and all turns are computed from the
// press, group moves and scaling from the previous step.
void KwLayerFunStuffPlacementTool::dragPictures (const PointerRecord& e, juce::Point<float> p)
{
    const auto selected = getSelectedPictures();

    if (selected.empty())
        return;

    currentItem = selected.front();
    const auto before = getPicturesBounds (selected);
    const float z = zoom();

    // The axis is fixed once the pointer has gone 10 pixels either way and holds until the next
    // press: 1 keeps y, 2 keeps x. A distance of (12, 5) gives 1; equal distances give 2.
    const auto chooseAxis = [this] (float dx, float dy)
    {
        if (axisLock == 0 && (std::abs (dx) >= 10.0f || std::abs (dy) >= 10.0f))
            axisLock = std::abs (dx) > std::abs (dy) ? 1 : 2;
    };

    if (dragMode == dragMove && selected.size() == 1)
    {
        auto& item = *selected.front();
        const auto previous = item.center;
        item.center.x = p.x - grabPoint.x;
        item.center.y = p.y - grabPoint.y;

        if (e.shiftDown && ! pictureSnapshots.empty())
        {
            const auto& start = pictureSnapshots.front().center;
            chooseAxis (item.center.x - start.x, item.center.y - start.y);

            if (axisLock == 1) item.center.y = start.y;
            if (axisLock == 2) item.center.x = start.x;
        }

        if (auto* c = getCanvas())
        {
            const auto size = c->getImageSize();

            // The centre must stay on the picture. A step that would take it outside is dropped on
            // both axes, so the picture waits at its last valid place.
            if (! (item.center.x > 0.0f && item.center.x <= (float) size.width && item.center.y > 0.0f && item.center.y <= (float) size.height))
                item.center = previous;
        }

        item.updateCorners();
    }
    else if (dragMode == dragMove)
    {
        float dx = p.x - grabPoint.x, dy = p.y - grabPoint.y;

        if (e.shiftDown)
        {
            chooseAxis (p.x - marqueeStart.x, p.y - marqueeStart.y);

            // Before the axis was chosen the pictures could drift sideways by a few pixels; this
            // puts them back on their line from the press.
            for (size_t i = 0; i < selected.size() && i < pictureSnapshots.size(); ++i)
            {
                if (axisLock == 1) selected[i]->center.y = pictureSnapshots[i].center.y;
                if (axisLock == 2) selected[i]->center.x = pictureSnapshots[i].center.x;
            }

            if (axisLock == 1) dy = 0.0f;
            if (axisLock == 2) dx = 0.0f;
        }

        for (auto* item : selected)
        {
            item->center.x += dx;
            item->center.y += dy;
            item->updateCorners();
        }

        groupFrame.center.x += dx;
        groupFrame.center.y += dy;
        groupFrame.updateCorners();
        // Group moves add up small differences, so the point must advance with each step. Here
        // grabPoint is a position, unlike the offset used for a single picture.
        grabPoint = p;
    }
    else if (selected.size() == 1 && isCornerMode (dragMode))
    {
        auto& item = *selected.front();
        const float d = p.getDistanceFrom ({ item.center.x, item.center.y });
        // Both sides get the same factor, which keeps the proportions, and the centre stays where
        // it is.
        const float f = cornerScaleFactor (d, std::max (item.scale.x, item.scale.y));
        item.scale.x *= f;
        item.scale.y *= f;

        // The turn is taken from the press, so rounding does not build up: pressed at angle 0.2
        // with orientation 0.1, a pointer now at 0.5 gives 0.1 - (0.2 - 0.5) = 0.4. Shift scales
        // without turning.
        if (! e.shiftDown)
            item.orientation = orientationAtPress - (angleAtPress - angleAbout (p, item.center));

        // Near the centre the distance approaches zero and is no use as a baseline for the next
        // step, so the last one of a pixel or more is kept.
        if (d >= 1.0f)
            lastDistance = d;

        item.updateCorners();
    }
    else if (selected.size() == 1 && isEdgeMode (dragMode))
    {
        auto& item = *selected.front();
        item.resizeFromHandle (resizeHandleForEdge (dragMode), { p.x, p.y }, e.shiftDown, { 50.0f, 50.0f });
        item.updateCorners();
    }
    else if (isCornerOrEdge (dragMode))
    {
        auto& f = groupFrame;
        const float d = p.getDistanceFrom ({ f.center.x, f.center.y });
        const float factor = cornerScaleFactor (d, std::max (f.scale.x, f.scale.y));
        f.scale.x *= factor;
        f.scale.y *= factor;

        if (! e.shiftDown)
            f.orientation = orientationAtPress - (angleAtPress - angleAbout (p, f.center));

        if (d >= 1.0f)
            lastDistance = d;

        f.updateCorners();
        previousGroupFrame.updateCorners();
        // The pictures have already received the turns of earlier steps, so only the difference
        // from the previous frame is added.
        const double turn = e.shiftDown ? 0.0 : f.orientation - previousGroupFrame.orientation;

        for (auto* item : selected)
        {
            float u = item->center.x, v = item->center.y;
            // Each centre is expressed relative to the previous frame and read back through the
            // new one. The pictures so keep their places within the group while it scales and
            // turns; one at the frame's centre stays there.
            previousGroupFrame.mapToUnitSquare (u, v);
            f.quadPoint (u, v);
            item->center.x = u;
            item->center.y = v;
            item->orientation += turn;
            item->scale.x *= factor;
            item->scale.y *= factor;
            item->updateCorners();
        }

        const auto region = widened (unite (f.boundingBox(), before), 95.0f / z);

        if (rendersWhileDragging())
            renderRegion (region, true);
        else
            repaintPictureRect (region);

        // The next step starts from this frame. Without the update, the pictures would receive the
        // same change again on every step.
        previousGroupFrame = f;
    }

    // Intermediate reports are sent for moves alone; scaling, turning and edge resizing reach the
    // owners on release.
    if (dragMode == dragMove && reportSteps)
        notifySelectedItems (false);

    finishStep (before, selected);
}

void KwLayerFunStuffPlacementTool::finishStep (const KwFloatRect& before, const std::vector<KwFunItem*>& selected)
{
    // The layers may have dropped pictures in their notifications: read the selection again.
    const auto now = getSelectedPictures();
    const bool wide = selected.size() >= 2 || (now.size() == 1 && now.front()->freeFormAspect);
    // Joins the bounds from before and after the step, so that the place the pictures left is
    // redrawn as well. Of the passed list just the size is used, since its pointers may be out of
    // date.
    const auto region = widened (unite (before, getPicturesBounds (now)), (wide ? 95.0f : 25.0f) / zoom());

    if (rendersWhileDragging())
        renderRegion (region, true);
    else
        repaintPictureRect (region);
}

//==============================================================================
void KwLayerFunStuffPlacementTool::canvasMouseUp (const PointerRecord& e)
{
    auto* c = getCanvas();

    if (c == nullptr)
        return;

    enableOptionPanelForSelection();

    if (dragMode == dragMarquee)
    {
        // Without ctrl the marquee replaces the selection; with ctrl it adds to it.
        if (! e.ctrlDown)
            selectItemLayer (nullptr, false);

        const auto rect = spanned (marqueeStart, marqueeEnd);

        // Each selection change calls the panel, so the list is held by weak references. The
        // isItemSelected test keeps a layer with several pictures inside the rectangle from being
        // passed to the additive selection twice.
        for (auto& ref : weakList (getAllItems()))
            if (auto* item = ref.get())
            {
                item->updateCorners();

                if (item->overlapsRect (rect) && ! isItemSelected (item))
                    selectItemLayer (item, true);
            }

        // The panel does not report a cleared selection: follow the marquee's own.
        enableOptionPanelForSelection();
        c->repaintWholeView();
        wholePictureRender (false);
        dragMode = dragNone;
        return;
    }

    if (pictureGesture || c->getPointerCount() != 1)
    {
        // While two pointers are still counted, the release belongs to the base tool's gesture.
        // The flag falls with the release after that, and single presses then work again.
        if (c->getPointerCount() == 2)
            KwTool::canvasMouseUp (e);
        else
            pictureGesture = false;

        dragMode = dragNone;
        return;
    }

    const auto selected = getSelectedPictures();

    if (selected.empty())
    {
        dragMode = dragNone;
        return;
    }

    currentItem = selected.front();
    auto* item = selected.front();
    // The buttons act on release, and just when the pointer did not move since the press, so
    // sliding off a button cancels it.
    const bool click = ! e.movedSincePress;
    const auto movedFrom = [item] (const KwPlacement& start)
    {
        return juce::Point<float> (item->center.x, item->center.y).getDistanceFrom ({ start.center.x, start.center.y });
    };

    if (click && dragMode == dragCloseButton)
    {
        removeSelectedLayers();
    }
    else if (click && dragMode == dragEditButton && selected.size() == 1)
    {
        item->showOptionPanel();
    }
    else if (click && dragMode == dragResetButton)
    {
        resetSelectedItems();
    }
    else if (click && dragMode == dragLockButton)
    {
        item->toggleLock();
        c->repaintWholeView();
    }
    else if (dragMode == dragMove && selected.size() >= 2)
    {
        // A group move counts once its first picture is more than 2 pixels from its start. Shorter
        // shifts are neither reported to the owners nor given an undo entry.
        if (! pictureSnapshots.empty() && movedFrom (pictureSnapshots.front()) > 2.0f)
            notifySelectedItems (true);

        wholePictureRender (false);
    }
    else if (dragMode == dragMove)
    {
        // A press without movement goes to the picture as a click. Once the pointer has moved,
        // even a shift of 3 pixels is committed as a change.
        if (movedFrom (itemAtPress) < 5.0f && click)
            item->itemClicked (e);
        else
            notifySelectedItems (true);

        wholePictureRender (false);
    }
    else if (isCornerOrEdge (dragMode))
    {
        notifySelectedItems (true);
        wholePictureRender (false);
    }

    // Cleared at the very end, as the branches above read it.
    dragMode = dragNone;
}

void KwLayerFunStuffPlacementTool::canvasMouseMove (const PointerRecord& e)
{
    auto* c = getCanvas();

    if (c == nullptr || getAllItems().empty())
        return;

    pressViewPoint = e.position;
    grabPoint = c->viewToImage (e.position);
    auto* old = hoveredFunItem.get();
    // Locked pictures are allowed here, so they show a hover outline even though a press does not
    // select them.
    auto* now = topmostUnder (grabPoint, true);
    hoveredFunItem = now;

    // Pointer moves arrive constantly; a repaint is needed just when the hovered picture changes,
    // and then for the old and the new one together.
    if (old == now)
        return;

    auto region = unite (old != nullptr ? old->boundingBox() : KwFloatRect::empty(),
                         now != nullptr ? now->boundingBox() : KwFloatRect::empty());
    region.expand (5.0f * zoom());
    repaintPictureRect (region);
}

void KwLayerFunStuffPlacementTool::canvasMouseEnter (const PointerRecord&)
{
    // Gates the hover outline in paintOverlay, so that the last hovered picture is not outlined
    // after the pointer has left.
    pointerOverCanvas = true;

    if (auto* c = getCanvas())
        c->repaintWholeView();
}

void KwLayerFunStuffPlacementTool::canvasMouseExit (const PointerRecord&)
{
    pointerOverCanvas = false;

    if (auto* c = getCanvas())
        c->repaintWholeView();
}

//==============================================================================
void KwLayerFunStuffPlacementTool::drawPictureFrame (juce::Graphics& g, juce::Rectangle<int> viewRect, KwFunItem* item,
                                                     bool selectedStyle, bool edgeHandles, bool lockedColouring, float alpha)
{
    if (item != nullptr)
        drawFrame (g, viewRect, *item, selectedStyle, edgeHandles, lockedColouring, alpha);
}

void KwLayerFunStuffPlacementTool::drawFrame (juce::Graphics& g, juce::Rectangle<int> viewRect, KwPlacement& placement,
                                              bool selectedStyle, bool edgeHandles, bool lockedColouring, float alpha)
{
    auto* item = &placement;
    item->updateCorners();
    juce::Path outline;
    // The corners go round in the order 0, 2, 3, 1; numeric order would draw crossing diagonals.
    outline.startNewSubPath (toView (item->corner0));
    outline.lineTo (toView (item->corner2));
    outline.lineTo (toView (item->corner3));
    outline.lineTo (toView (item->corner1));
    outline.closeSubPath();

    const auto grey = lockedColouring ? juce::Colour ((juce::uint8) 140, (juce::uint8) 140, (juce::uint8) 140, (juce::uint8) (int) (alpha * 255.0f))
                                      : juce::Colour ((juce::uint8) 200, (juce::uint8) 200, (juce::uint8) 200, (juce::uint8) (int) (alpha * 255.0f));

    // A translucent black line, wider than the grey one drawn over it, keeps the frame visible on
    // light pictures.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (int) (alpha * (selectedStyle ? 100.0f : 45.0f))));
    g.strokePath (outline, juce::PathStrokeType (3.0f));
    g.setColour (grey);
    g.strokePath (outline, juce::PathStrokeType (selectedStyle ? 2.0f : 1.0f));

    if (! selectedStyle)
        return;

    // The four corners and the centre get a white disc of 10 pixels on a grey one of 12, which
    // leaves a ring one pixel wide.
    for (auto* point : { &item->corner0, &item->corner1, &item->corner2, &item->corner3, &item->center })
    {
        const auto v = toView (*point);
        g.setColour (juce::Colour (0xff808080));
        g.fillEllipse (v.x - 6.0f, v.y - 6.0f, 12.0f, 12.0f);
        g.setColour (juce::Colours::white);
        g.fillEllipse (v.x - 5.0f, v.y - 5.0f, 10.0f, 10.0f);
    }

    if (edgeHandles)
        drawEdgeHandles (g, viewRect, *item);
}

void KwLayerFunStuffPlacementTool::paintOverlay (juce::Graphics& g, juce::Rectangle<int> viewRect)
{
    if (! drawPicturesWhileRendering)
        if (auto* owner = getController(); owner != nullptr && owner->isRenderRunning())
            return;

    const auto all = getAllItems();

    if (all.empty())
        return;

    const auto selected = getSelectedPictures();
    auto* hovered = hoveredFunItem.get();

    // Unselected pictures are drawn first, so the frames and buttons of the selection end up on
    // top of their outlines.
    for (auto* item : all)
    {
        item->updateCorners();

        if (std::find (selected.begin(), selected.end(), item) != selected.end())
            continue;

        if (outlineAllPictures)
            drawPictureFrame (g, viewRect, item, false, false, item->locked, 0.5f);
        else if (showPictureHoverOutline && pointerOverCanvas && item == hovered)
            drawPictureFrame (g, viewRect, item, false, false, item->locked, 0.65f);
    }

    if (selected.size() < 2)
    {
        for (auto* item : selected)
        {
            drawPictureFrame (g, viewRect, item, true, item->freeFormAspect, item->locked, 1.0f);

            const auto button = [&] (const char* name, int index)
            {
                const auto pos = getPictureButtonPosition (*item, buttonSpacing, index);
                // Centres the 23-pixel image on the position that pressSingle tests, cut to whole
                // pixels to keep it sharp: 100.6 - 11 = 89.6 is drawn at 89.
                g.drawImage (getInterfaceImage (name), juce::Rectangle<float> ((float) (int) (pos.x - 11.0f), (float) (int) (pos.y - 11.0f), 23.0f, 23.0f));
            };

            const bool longEnough = isLongEnough (*item);

            if (item->closeButtonEnabled)
                button ("butn_close", 0);

            if (item->cloneButtonEnabled && longEnough)
                button ("butn_clone", 2);

            if (item->lockButtonEnabled && longEnough)
                button (item->locked ? "butn_lock" : "butn_unlock", 1);
            else if (item->editButtonEnabled && longEnough)
                button ("butn_edit", 1);

            if (item->resetButtonEnabled)
                button ("butn_reset", 4);
        }
    }
    else
    {
        // In a group the members get a faint outline without handles or buttons; the handles
        // appear on the common frame.
        for (auto* item : selected)
            drawPictureFrame (g, viewRect, item, false, false, item->locked, 0.5f);

        drawFrame (g, viewRect, groupFrame, true, false, false, 1.0f);
    }

    if (dragMode == dragMarquee)
        drawMarquee (g);
}
