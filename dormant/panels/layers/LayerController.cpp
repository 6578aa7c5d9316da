/*
 * Shows a layer stack as a scrolling list of rows and carries selecting, adding and removing from
 * the rows to the stack, the delegate and the listeners. Most changes go into the stack first;
 * update() then deletes the rows and builds new ones from it, so a LayerItem pointer must not be
 * used after a call that can reach update(). The rows vector runs from the bottom of the list to
 * the top: after a rebuild rows[i] shows stack layer i + 1, and layer 0 has no row. One-shot
 * timers handle what has to wait: the long press, the fade-in and the render after a move.
 */
#include "dormant/panels/layers/LayerController.h"

#include "dormant/panels/layers/LayerRowOrder.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/LayerManager.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwChildOwnership.h"
#include "widgets/KwLabel.h"

namespace
{
    void fill (KwColorComponent& c, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        // Alpha comes first; 255 makes the fill opaque, which the panel relies on because its
        // constructor calls setOpaque (true).
        const std::uint8_t argb[4] { 255, r, g, b };
        c.setFillColour (argb);
    }

    /** A title-bar button: a 70 x 88 picture drawn into its 35 x 44 area. */
    std::unique_ptr<juce::ImageButton> makeButton (const char* name, const char* picture, const char* pressedPicture,
                                                   const char* tooltip)
    {
        auto button = std::make_unique<juce::ImageButton> (name);
        const auto normal = getInterfaceImage (picture);
        const auto pressed = getInterfaceImage (pressedPicture);
        // The three flags leave the button's size alone, scale the picture to the button and keep
        // its proportions. The normal picture also serves for the mouse-over state.
        button->setImages (false, true, true,
                           normal, 1.0f, juce::Colours::transparentBlack,
                           normal, 1.0f, juce::Colours::transparentBlack,
                           pressed, 1.0f, juce::Colours::transparentBlack);
        button->setTooltip (tooltip);
        return button;
    }

    /** Every selected layer and sub-layer of the stack. */
    std::vector<Layer*> selectedLayersOf (const LayerManager* stack)
    {
        // The result follows stack order, with each layer ahead of its own sub-layers. The
        // pointers are borrowed and hold only while the stack keeps those layers.
        std::vector<Layer*> selected;

        if (stack == nullptr)
            return selected;

        for (auto* layer : stack->getLayers())
        {
            if (layer->isSelected())
                selected.push_back (layer);

            for (auto& sub : layer->getSubLayers())
                if (sub->isSelected())
                    selected.push_back (sub.get());
        }

        return selected;
    }
}

//==============================================================================
LayerController::LayerController()
{
    fill (*this, 65, 65, 65);
    setOpaque (true);
    setWantsKeyboardFocus (true);
}

LayerController::~LayerController()
{
    // Timers stop first because timerCallback uses the rows, the animator and the delegate.
    stopTimer (longPressTimer);
    stopTimer (fadeInTimer);
    stopTimer (rerenderTimer);

    // The workspace may be going too: no call back into it from here.
    subLayerCallOut.reset();
    subLayerList.reset();
    popover.reset();
    multiDragComponent.reset();
    // The animator works on the rows, so its animations end before the children are deleted.
    animator.cancelAllAnimations();
    deleteOwnedChildren();
}

void LayerController::setDelegate (LayerControllerDelegate* newDelegate)
{
    delegate = newDelegate;
    // Without a delegate the limit is 10. A negative limit from the delegate means no limit, see
    // atLayerLimit.
    maxLayerCount = delegate != nullptr ? delegate->getMaxLayerCount() : 10;
}

int LayerController::countRowsFor (bool selectedOnly) const
{
    // Counts main rows only; a selected sub-layer adds nothing.
    int n = 0;
    for (auto* row : rows)
        if (! selectedOnly || row->getLayer().isSelected())
            ++n;
    return n;
}

bool LayerController::atLayerLimit() const
{
    // Sub-layers do not count towards the limit. With a limit of 10 this turns true at the tenth
    // row; with -1 it stays false.
    return maxLayerCount >= 0 && (int) rows.size() >= maxLayerCount;
}

juce::Button* LayerController::getButton (const juce::String& name) const
{
    // This button is not added as a child, so the search below would miss it. The result is null
    // until buildPanel has run.
    if (name == "addSubLayerButton")
        return addSubLayerButton;

    for (auto* child : getChildren())
        if (child->getName() == name)
            if (auto* button = dynamic_cast<juce::Button*> (child))
                return button;

    return nullptr;
}

//==============================================================================
void LayerController::buildPanel()
{
    // The scroller doubles as the mark that the panel is built, so a second call adds nothing.
    if (scroller != nullptr)
        return;

    auto* titleBar = addOwnedChild (std::make_unique<KwColorComponent>());
    // The ID is what "titleBar.bottom" in the bounds further down refers to.
    titleBar->setComponentID ("titleBar");
    setBoundsExpression (*titleBar, "0,0,parent.width,30");
    fill (*titleBar, 65, 65, 65);

    auto* title = addOwnedChild (std::make_unique<KwLabel> (juce::String(), juce::String()));
    setBoundsExpression (*title, "4, 1, 95, top + 30");
    title->setText ("LAYERS", juce::dontSendNotification);
    title->setFont (juce::Font (15.0f));
    title->setJustificationType (juce::Justification::centredLeft);
    title->setColour (juce::Label::textColourId, juce::Colours::white);

    // Made and listened to, but not shown: its action stays reachable by name.
    hiddenSubLayerButton = makeButton ("addSubLayerButton", "tool_M_layer_fx", "tool_M_layer_fx_down", "");
    // The unique_ptr member owns the button; this pointer only refers to it.
    addSubLayerButton = hiddenSubLayerButton.get();
    addSubLayerButton->addListener (this);

    addLayerButton = addOwnedChild (makeButton ("addLayerButton", "tool_M_add", "tool_M_add_down",
                                                "Add a layer using one of the included layer styles"));
    // The three buttons stand side by side, 35 pixels each: in a panel 300 wide they start at 185,
    // 220 and 255 and leave 10 pixels free on the right. Each spans -6 to 38 vertically, 8 pixels
    // beyond the 30-pixel title bar.
    setBoundsExpression (*addLayerButton, "parent.width - 115, -6, left + 35, top + 44");
    addLayerButton->addListener (this);

    removeButton = addOwnedChild (makeButton ("removeLayerButton", "tool_M_delete", "tool_M_delete_down",
                                              "Delete the selected layer"));
    setBoundsExpression (*removeButton, "parent.width - 80, -6, left + 35, top + 44");
    removeButton->addListener (this);

    duplicateButton = addOwnedChild (makeButton ("duplicateLayerButton", "tool_M_layer_duplicate", "tool_M_layer_duplicate_down",
                                                 "Duplicate the chosen layer or reset layers to default"));
    setBoundsExpression (*duplicateButton, "parent.width - 45, -6, left + 35, top + 44");
    duplicateButton->addListener (this);

    auto* rowBackground = addOwnedChild (std::make_unique<KwColorComponent>());
    rowBackground->setName ("layerColorComponent");
    setBoundsExpression (*rowBackground, "1, titleBar.bottom, parent.width-1, parent.height-1");
    fill (*rowBackground, 77, 77, 77);

    auto container = std::make_unique<KwComponent> ("layerContainer");
    container->setComponentID ("layerContainer");
    // The height is provisional; layOutRowContainer sets the real one after the rows are built.
    container->setSize (getWidth(), 1000);
    rowContainer = container.get();

    scroller = addOwnedChild (std::make_unique<KwScroller> ("ImageListScroller"));
    scroller->setComponentID ("scrollerComponent");
    setBoundsExpression (*scroller, "1, titleBar.bottom, parent.width-1, parent.height-1");
    // The scroller takes ownership of the container here, which is why rowContainer was stored as
    // a plain pointer beforehand.
    scroller->setViewedComponent (container.release(), true);
    scroller->horizontalDrag = false;
    scroller->setScrollBarsShown (true, false);
    scroller->setScrollBarThickness (10);
    scroller->setInterceptsMouseClicks (true, true);
    // With true, the panel also hears mouse events from components nested inside the scroller,
    // such as the rows.
    scroller->addMouseListener (this, true);
}

void LayerController::update()
{
    // The panel's parts are built on the first update; later updates renew just the rows.
    if (scroller == nullptr)
        buildPanel();

    rebuildRows();
}

void LayerController::rebuildRows()
{
    // The pointers to rows are dropped before the rows themselves, so none is left pointing at a
    // deleted row. The container owns the rows; the vector only lists them.
    pressedRow = nullptr;
    rows.clear();

    if (rowContainer != nullptr)
        deleteChildrenLastFirst (*rowContainer);

    // Without a stack the list stays empty.
    if (layerStack == nullptr || scroller == nullptr)
        return;

    int y = 0;

    // Builds from the top of the stack down. With 4 layers k runs 2, 1, 0 and takes layers 3, 2,
    // 1, so layer 3 lands at y = 0. A stack of one layer or none gives no rows.
    for (int k = layerStack->getNumLayers() - 2; k >= 0; --k)
    {
        auto* layer = layerStack->getLayer (k + 1);
        auto* row = rowContainer->addOwnedChild (LayerItem::create (*layer));
        row->ownerPanel = this;
        row->setName ("Layer" + juce::String (k));
        const int h = row->getRowHeight();
        setBoundsExpression (*row, "0, " + juce::String (y) + ", left + parent.width, top + " + juce::String (h));
        row->buildRow();
        row->update();
        rows.push_back (row);
        // One pixel stays free between rows: heights of 40 give y = 0, 41, 82. totalRowHeight and
        // animateRowsToPlace must use the same step.
        y += h + 1;
    }

    // Rows were added from the top of the screen down; reversing puts the bottom row first, so
    // that rows[i] matches layer i + 1.
    std::reverse (rows.begin(), rows.end());
    layOutRowContainer (y);

    const auto selected = countRowsFor (true);
    // Removing is blocked only when at least one main row is selected and all selected ones are
    // pinned. One unpinned row in the selection, or no selected row, leaves the button enabled.
    bool allSelectedPinned = selected > 0;
    for (auto* row : rows)
        if (row->getLayer().isSelected() && ! row->getLayer().isPinned())
            allSelectedPinned = false;

    if (removeButton != nullptr)
        removeButton->setEnabled (! allSelectedPinned);

    if (layerStack->getNumLayers() > 1)
        scrollToSelection();
    else
        scroller->setViewPosition (0, 0);
}

int LayerController::totalRowHeight() const
{
    int total = 0;
    for (auto* row : rows)
        total += row->getRowHeight() + 1;
    return total;
}

void LayerController::layOutRowContainer (int totalHeight)
{
    if (rowContainer == nullptr || scroller == nullptr)
        return;

    // In a 300-pixel scroller, rows totalling 200 get a container that follows the scroller's
    // size, while rows totalling 450 get a fixed height of 450 and scroll.
    if (totalHeight < scroller->getHeight())
    {
        setBoundsExpression (*rowContainer, "0, 0, left + parent.width, top + parent.height");
    }
    else
    {
        // The expression set for a short list must go first, or it could stretch the container
        // back to the scroller's size.
        rowContainer->setPositioner (nullptr);
        rowContainer->setSize (getWidth(), totalHeight);
    }
}

void LayerController::resized()
{
    // A resize can arrive before buildPanel has run.
    if (scroller != nullptr)
        layOutRowContainer (totalRowHeight());
}

void LayerController::scrollToSelection()
{
    if (scroller == nullptr)
        return;

    // h and c are the height and centre of the first selected main row in rows order, the lowest
    // on screen. Both stay 0 when no main row is selected, which aims at the top of the list.
    int h = 0, c = 0;

    for (auto* row : rows)
    {
        if (row->getLayer().isSelected())
        {
            h = row->getHeight();
            c = row->getY() + h / 2;
            break;
        }
    }

    const int visibleTop = scroller->getViewPositionY();

    // Scrolls only when the row's centre is out of view, and then puts the row's bottom edge half
    // a panel height below the view's top. For a row at y 400, 40 high, c is 420; in a panel 330
    // high the new position is 420 + 20 - 165 = 275.
    if (c < visibleTop || c > visibleTop + scroller->getViewHeight())
        scroller->setViewPosition (0, c + h / 2 - getHeight() / 2);
}

void LayerController::animateRowTo (LayerItem& row, int y, float alpha)
{
    // The move takes 150 ms, keeps the width and brings the row to its current getRowHeight, so a
    // row that changed height grows or shrinks on the way.
    animator.animateComponent (&row, { 0, y, row.getWidth(), row.getRowHeight() }, alpha, 150, false, 0.5, 0.5, 0);
}

void LayerController::animateRowsToPlace()
{
    int y = 0;

    // Walks backwards because the last entry of rows is the top one on screen.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    {
        (*it)->animateSubRows();
        // Passing the row's present alpha keeps a new row, inserted with alpha 0, invisible while
        // it moves.
        animateRowTo (**it, y, (*it)->getAlpha());
        y += (*it)->getRowHeight() + 1;
    }

    // 25 ms longer than the moves, so the fade-in starts after they are done.
    startTimer (fadeInTimer, 175);
}

LayerItem* LayerController::findRow (Layer* layer)
{
    // Compares addresses only. Null, or a layer without a row such as layer 0, gives null. The row
    // found is good until the next rebuild.
    for (auto* row : rows)
    {
        if (&row->getLayer() == layer)
            return row;

        for (auto* sub : row->getSubRows())
            if (&sub->getLayer() == layer)
                return sub;
    }

    return nullptr;
}

LayerItem* LayerController::getSelectedRow()
{
    for (auto* row : rows)
    {
        // Sub-rows are checked before their parent, so a selected sub-layer wins over its selected
        // parent. With several selected rows the lowest on screen is returned.
        for (auto* sub : row->getSubRows())
            if (sub->getLayer().isSelected())
                return sub;

        if (row->getLayer().isSelected())
            return row;
    }

    return nullptr;
}

void LayerController::updateAddLayerButton()
{
    // With a negative limit the button is left as it is.
    if (maxLayerCount >= 0 && addSubLayerButton != nullptr && addLayerButton != nullptr
         && removeButton != nullptr && duplicateButton != nullptr)
        addLayerButton->setEnabled ((int) rows.size() < maxLayerCount);
}

int LayerController::findDropIndex (LayerItem* row)
{
    // No row means the end of the vector, which is the top of the list.
    if (row == nullptr)
        return (int) rows.size();

    std::vector<int> heights;
    for (auto* r : rows)
        heights.push_back (r->getRowHeight());

    // The heights and this index both use rows order, bottom row first, while getY gives the row's
    // current place on screen, also in the middle of a drag.
    const auto own = std::find (rows.begin(), rows.end(), row);
    return LayerRowOrder::findDropIndex (heights, (int) (own - rows.begin()), row->getY(), row->getHeight());
}

void LayerController::addLayerChangedDelegate (LayerChangedDelegate* listener)
{
    // Removing first keeps a listener from being entered twice and told twice; adding it again
    // moves it to the end.
    removeLayerChangedDelegate (listener);
    listeners.push_back (listener);
}

void LayerController::removeLayerChangedDelegate (LayerChangedDelegate* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void LayerController::tellListeners (Layer* layer)
{
    // Works on a copy so that a listener may add or remove listeners while being told. One removed
    // during the round is still called from the copy and must live until the round ends.
    const auto copy = listeners;
    for (auto* listener : copy)
        listener->layerChanged (layer);
}

//==============================================================================
void LayerController::selectRow (LayerItem* row, bool toggle, bool keepScrollPosition)
{
    if (layerStack == nullptr)
        return;

    // No row clears the selection. The delegate hears null, while the layerChanged listeners are
    // not told on this path.
    if (row == nullptr)
    {
        layerStack->selectLayer (nullptr, true);

        if (delegate != nullptr)
            delegate->layerSelected (nullptr);

        update();
        return;
    }

    // update() deletes every row, row included: what is needed of it is read first.
    auto* layer = &row->getLayer();
    const bool pinned = row->isPinned();

    if (toggle)
    {
        // The false keeps the rest of the selection, so toggling changes this one layer.
        if (layer->isSelected())
            layerStack->deselectLayer (layer, false);
        else
            layerStack->selectLayer (layer, false);

        const auto selected = selectedLayersOf (layerStack);

        // The delegate gets a layer only when exactly one is selected. With A and B selected,
        // toggling A off reports B; toggling C on as well makes three and reports null.
        if (delegate != nullptr)
            delegate->layerSelected (selected.size() == 1 ? (layer->isSelected() ? layer : selected.front()) : nullptr);

        update();
    }
    else
    {
        const auto selected = selectedLayersOf (layerStack);

        // Choosing the layer that is already the sole selection changes nothing: no rebuild and no
        // calls. When it is one of several selected, the code goes on and narrows the selection to
        // it.
        if (selected.size() == 1 && selected.front() == layer)
            return;

        layerStack->selectLayer (layer, true);

        if (delegate != nullptr)
            delegate->layerSelected (layer);

        update();

        // rebuildRows judges by main rows only; this decides by the chosen row, which may be a
        // sub-row.
        if (removeButton != nullptr)
            removeButton->setEnabled (! pinned);
    }

    tellListeners (layer);

    if (! keepScrollPosition)
        scrollToSelection();
}

void LayerController::selectLayer (Layer* layer, bool toggle)
{
    if (layer == nullptr)
    {
        selectRow (nullptr, false, false);
        return;
    }

    // A layer without a row is ignored and the selection stays.
    if (auto* row = findRow (layer))
        selectRow (row, toggle, false);
}

void LayerController::deselectAll()
{
    selectLayer (nullptr, false);
}

void LayerController::selectAll()
{
    if (layerStack == nullptr)
        return;

    // Selects main layers only. The rows are refreshed in place, not rebuilt, which keeps this
    // loop over rows valid.
    for (auto* row : rows)
    {
        layerStack->selectLayer (&row->getLayer(), false);

        // Null because the selection is treated as having no single layer, even with one row.
        if (delegate != nullptr)
            delegate->layerSelected (nullptr);

        row->update();
    }

    // Listeners are told once, with the bottom row's layer, or null for an empty list.
    tellListeners (rows.empty() ? nullptr : &rows.front()->getLayer());
}

LayerItem* LayerController::insertRowFor (Layer& layer, int rowIndex, int top)
{
    auto* row = rowContainer->addOwnedChild (LayerItem::create (layer));
    row->ownerPanel = this;
    row->setName ("Layer" + juce::String ((int) rows.size() - 1));
    setBoundsExpression (*row, "0, " + juce::String (top) + ", left + parent.width, top + " + juce::String (row->getBaseHeight()));
    row->buildRow();
    // The row starts invisible; the fade-in timer brings it up.
    row->setAlpha (0.0f);
    // An index equal to the size is allowed and puts the row at the top of the list.
    rows.insert (rows.begin() + juce::jlimit (0, (int) rows.size(), rowIndex), row);
    return row;
}

Layer* LayerController::addLayerRow (std::unique_ptr<Layer> layer, int position)
{
    if (layerStack == nullptr || rowContainer == nullptr || layer == nullptr)
        return nullptr;

    // Kept because the unique_ptr is empty once the layer has been moved into the stack.
    auto* added = layer.get();

    // -1 leaves the place to the stack's addLayer; any other value appends, whatever its number.
    // If the stack returns null, no row is made and the layer is not handed back.
    if (position == -1)
    {
        if (layerStack->addLayer (std::move (layer)) == nullptr)
            return nullptr;
    }
    else
    {
        layer->setManager (layerStack);

        if (layerStack->appendLayer (std::move (layer)) == nullptr)
            return nullptr;
    }

    // By default the row goes to the end of rows, the top of the list. For -1 it goes just above
    // the first selected row: with rows[1] selected it becomes rows[2] and starts at that row's y.
    int index = (int) rows.size(), top = 1;

    if (position == -1)
    {
        for (int i = 0; i < (int) rows.size(); ++i)
        {
            if (rows[(size_t) i]->getLayer().isSelected())
            {
                index = i + 1;
                top = rows[(size_t) i]->getY();
                break;
            }
        }
    }

    auto* row = insertRowFor (*added, index, top);

    // Goes from the top row to the bottom one, so each row ends up in front of the row above it.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        (*it)->toFront (false);

    // The timer started here fades in the rows that exist when it fires, so it also covers rows
    // made by the rebuild below.
    animateRowsToPlace();
    selectRow (row, false, false);   // rebuilds the rows: row is gone, the layer stays
    resized();
    tellListeners (added);

    if (atLayerLimit() && addLayerButton != nullptr)
        addLayerButton->setEnabled (false);

    // Taken last, so that the snapshot comes after the layer and its selection are in the stack.
    if (delegate != nullptr)
        delegate->pushUndoSnapshot();

    return added;
}

void LayerController::removeRow (LayerItem* row)
{
    if (row == nullptr || layerStack == nullptr)
        return;

    // A sub-row is taken out of its parent row and layer; a main row is taken out of rows and the
    // stack. In both cases the caller's row pointer is dead afterwards.
    if (auto* subRow = dynamic_cast<SubLayerItem*> (row))
    {
        auto* parentRow = subRow->parentRow;

        if (parentRow == nullptr)
            return;

        auto& parentLayer = parentRow->getLayer();
        auto& subs = parentRow->subRows;
        const auto at = std::find (subs.begin(), subs.end(), subRow);

        if (at == subs.end())
            return;

        const int oldIndex = (int) (at - subs.begin());
        subs.erase (at);

        // The sub-row that moved into the gap is selected next, or the last one, or the parent if
        // none is left. From A, B, C, removing B selects C, and removing C selects B.
        Layer* next = subs.empty() ? &parentLayer
                                   : &subs[(size_t) juce::jlimit (0, (int) subs.size() - 1, oldIndex)]->getLayer();

        // The sub-layer goes for good; its row is deleted by the rebuild that the selection runs.
        auto* subLayer = &subRow->getLayer();
        // The row lives on until the rebuild, so it is hidden meanwhile. It has already left
        // subRows, which keeps findRow from reaching it after its layer is removed.
        subRow->setVisible (false);
        parentLayer.removeSubLayer (subLayer);
        layerStack->markDirtyFrom (&parentLayer, true);
        selectLayer (next, false);
    }
    else
    {
        const auto at = std::find (rows.begin(), rows.end(), row);

        if (at == rows.end())
            return;

        const int oldIndex = (int) (at - rows.begin());
        auto* layer = &row->getLayer();
        // Editors are released while both the row and the layer still exist.
        layer->releaseEditors();
        rows.erase (at);
        // The row refers to its layer, so it is deleted before the stack removes the layer.
        delete row;
        layerStack->removeLayer (layer);

        // Selects the row below the removed one on screen: after removing rows[2], rows[1].
        // Removing rows[0] selects the row that takes its place.
        if (rows.empty())
            selectRow (nullptr, false, false);
        else
            selectRow (rows[(size_t) juce::jlimit (0, (int) rows.size() - 1, oldIndex - 1)], false, false);

        layerStack->requestRender();
    }

    // Needed although selecting usually rebuilds: selectRow returns early when the chosen layer is
    // already the sole selection, and the list would keep its old layout.
    update();
    tellListeners (nullptr);
}

void LayerController::removeRowAt (int index)
{
    // Index 0 is the bottom row; an index out of range is ignored.
    if (index >= 0 && index < (int) rows.size())
        removeRow (rows[(size_t) index]);
}

void LayerController::removeLayer (Layer* layer)
{
    if (layer != nullptr)
        if (auto* row = findRow (layer))
            removeRow (row);
}

void LayerController::timerCallback (int timerID)
{
    // JUCE timers repeat until stopped, so stopping first makes each of them fire once per start.
    stopTimer (timerID);

    switch (timerID)
    {
        case longPressTimer:
            rowsDragMode = true;
            break;

        case fadeInTimer:
            // Fades main rows only, over 150 ms.
            for (auto* row : rows)
                animator.fadeIn (row, 150);
            break;

        case rerenderTimer:
            if (layerStack != nullptr)
            {
                // The index counts rows, so + 1 gives the stack layer: a lowest moved row of 2
                // marks from layer 3. Index 0 marks the whole stack and asks for a render
                // explicitly.
                if (lowestMovedIndex != 0)
                {
                    if (auto* from = layerStack->getLayer (lowestMovedIndex + 1))
                        layerStack->markDirtyFrom (from, true);
                }
                else
                {
                    layerStack->markAllDirty();
                    layerStack->requestRender();
                }
            }

            // The undo snapshot follows the marking, once per firing of this timer, and is pushed
            // even without a stack.
            if (delegate != nullptr)
                delegate->pushUndoSnapshot();
            break;

        default:
            break;
    }
}
