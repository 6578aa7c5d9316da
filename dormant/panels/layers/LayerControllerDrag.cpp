// Dragging rows of the layer panel: a press on a row, then either a scroll of the row list or,
// after a 400 ms hold (or a press on the hot strip over the top row), a move of the pressed row
// or of the whole selected block; the stack follows the rows.

#include "dormant/panels/layers/LayerController.h"

#include "dormant/panels/layers/LayerRowOrder.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/LayerManager.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwImageComponent.h"

namespace
{
    /** The row a mouse event belongs to: the name field's row, else the row that is the event
        component or its parent.
    */
    LayerItem* rowOfEvent (const juce::MouseEvent& e)
    {
        // Looks one parent up, so a press on a control inside a row, such as its visibility
        // button, still finds the row.
        auto* c = e.eventComponent;

        if (c == nullptr)
            return nullptr;

        auto* parent = c->getParentComponent();

        if (auto* field = dynamic_cast<LayerCenterItem*> (c))
            return field->row;

        // Catches a component inside the name field, whose parent is the field and not the row;
        // the row tests below would miss it.
        if (auto* field = dynamic_cast<LayerCenterItem*> (parent))
            return field->row;

        if (auto* row = dynamic_cast<LayerItem*> (c))
            return row;

        return dynamic_cast<LayerItem*> (parent);
    }

    // Gives rows.size() for a row that is not in the list, so the result must be checked against
    // the size before it is used as an index.
    int indexOf (const std::vector<LayerItem*>& rows, const LayerItem* row)
    {
        const auto at = std::find (rows.begin(), rows.end(), row);
        return at == rows.end() ? (int) rows.size() : (int) (at - rows.begin());
    }
}

void LayerController::deleteDragShadow()
{
    // The pointer clears itself when the component is deleted, so a call without a shadow does
    // nothing and mouseDrag can make a new one.
    if (auto* shadow = dragShadow.getComponent())
        delete shadow;
}

void LayerController::mouseDown (const juce::MouseEvent& e)
{
    deleteDragShadow();

    if (! hasPicture() || rowContainer == nullptr)
        return;

    // 1000 stands for "nothing moved yet": the drag lowers it with jmin, and mouseUp starts the
    // rerender timer when it is below 1000.
    lowestMovedIndex = 1000;
    auto* row = rowOfEvent (e);
    pressX = pressY = 0;
    dragStarted = false;
    // Cleared before the checks below, so a press on empty space, a pinned row or a sub-row leaves
    // no row for mouseDrag to move.
    pressedRow = nullptr;

    // Only layer rows are dragged: a sub-layer row is not in the row list.
    if (row == nullptr || dynamic_cast<SubLayerItem*> (row) != nullptr || row->getLayer().isPinned())
        return;

    row->dragging = false;
    rowsDragMode = false;
    const auto p = e.getEventRelativeTo (rowContainer).getPosition();
    pressX = p.x;
    pressY = p.y;
    pressedRowTop = row->getY();
    pressedRowHeight = row->getHeight();
    pressedRow = row;
    startTimer (longPressTimer, 400);
    scroller->mouseDown (e);
}

void LayerController::mouseDrag (const juce::MouseEvent& e)
{
    if (! hasPicture() || rowContainer == nullptr)
        return;

    const auto position = e.getEventRelativeTo (rowContainer).position;
    const int x = (int) position.x, y = (int) position.y;

    // Tested against the pointer's present place in the row container, bounds included, until a
    // row drag begins. Once true it holds for the rest of the press, since mouseDown is what
    // clears it here.
    if (! dragStarted && ! rowsDragMode)
        rowsDragMode = x >= 88 && x <= 163 && y >= 2 && y <= 10;

    if (pressedRow == nullptr)
        return;

    // Truncated to whole pixels, so the pointer must be at least 9 away: a move by (6, 6) gives 8
    // and is ignored, (6, 7) gives 9 and counts. Once a drag runs, smaller moves count too.
    const int distance = (int) position.getDistanceFrom ({ (float) pressX, (float) pressY });

    if (! (distance > 8 || dragStarted || rowsDragMode))
        return;

    // Each accepted move restarts the 400 ms, so the hold runs out only while the pointer rests.
    startTimer (longPressTimer, 400);

    if (! rowsDragMode)
    {
        // Marks the press as a scroll, which keeps LayerItem::mouseUp from selecting the row.
        pressedRow->dragging = true;
        scroller->mouseDrag (e);
        return;
    }

    // The dragged rows, top to bottom: the pressed row alone, or every selected row.
    std::vector<LayerItem*> dragged;

    for (int i = (int) rows.size() - 1; i >= 0; --i)
    {
        auto* row = rows[(size_t) i];

        // An unselected pressed row is dragged alone: the assignment drops selected rows already
        // collected from above it.
        if (row == pressedRow && ! row->getLayer().isSelected())
        {
            dragged = { row };
            row->dragging = true;
            break;
        }

        if (row->getLayer().isSelected())
        {
            row->dragging = true;
            dragged.push_back (row);
        }
    }

    if (dragged.empty())
        return;

    if (dragShadow == nullptr)
    {
        auto shadow = std::make_unique<KwComponent>();
        // The extra 15 pixels hold the shadow picture below the row: for a 41-pixel row the
        // component is 56 high and the picture starts at y 41.
        shadow->setSize (pressedRow->getWidth(), pressedRow->getHeight() + 15);
        shadow->setInterceptsMouseClicks (false, false);
        dragShadow = rowContainer->addOwnedChild (std::move (shadow));

        auto* picture = dragShadow->addOwnedChild (std::make_unique<KwImageComponent> (juce::String()));
        picture->setComponentID ("topBarShadow");
        picture->setImage (getInterfaceImage ("bar_top-shadow"), juce::RectanglePlacement::stretchToFit);
        setBoundsExpression (*picture, "0, parent.height - 15, left + parent.width, top + 15");
    }

    dragStarted = true;
    int dropIndex = findDropIndex (pressedRow);
    // The step since the last handled event, because pressY is moved on below. A press at 100
    // followed by events at 110 and 125 gives steps of 10 and 15, 25 in all.
    const int dy = y - pressY;

    auto movePressedRow = [this, dy]
    {
        // A positioner could put the row back to its laid-out place, so it goes before the row is
        // moved by hand.
        pressedRow->setPositioner (nullptr);
        pressedRow->setTopLeftPosition (pressedRow->getX(), pressedRow->getY() + dy);
        dragShadow->toFront (false);
        dragShadow->setTopLeftPosition (pressedRow->getPosition());
    };

    if (dragged.size() == 1)
    {
        movePressedRow();
        // Raised after the shadow, so the row covers it.
        pressedRow->toFront (false);
        const int index = indexOf (rows, pressedRow);

        // Keeps the lowest row index touched during the whole press: moving row 3 to slot 1
        // records 1, and later moves can only lower it.
        if (index != dropIndex)
            lowestMovedIndex = juce::jmin (lowestMovedIndex, index, dropIndex);
    }
    else
    {
        if (multiDragComponent == nullptr)
        {
            multiDragComponent = std::make_unique<KwComponent> ("layerDragComponent");
            multiDragComponent->setSize (pressedRow->getWidth(),
                                         (int) dragged.size() * (dragged.front()->getRowHeight() + 1));
            multiDragComponent->setInterceptsMouseClicks (false, false);
        }

        for (auto* row : dragged)
            row->toFront (false);

        movePressedRow();
        // Asked again after the move, now for the bottom row of the block, which is the last one
        // in dragged.
        dropIndex = findDropIndex (dragged.back());
        const int index = indexOf (rows, dragged.back());

        if (index != dropIndex)
            lowestMovedIndex = juce::jmin (lowestMovedIndex, index, dropIndex);
    }

    pressY = y;
    moveDraggedRows (dropIndex, dragged, pressedRow);

    const auto inScroller = e.getEventRelativeTo (scroller).getPosition();
    // While the list scrolls, drag events are repeated every 50 ms even if the pointer rests. Its
    // position in the moving container changes meanwhile, so the row keeps up with it.
    if (scroller->autoScroll (inScroller.x, inScroller.y, 15, 30))
        juce::Component::beginDragAutoRepeat (50);
}

// Puts the rows in their new order and makes room for the dragged ones. A single row goes to
// dropIndex and the stack changes at once; a block takes its place from the pressed row's y
// through regroupSelection.
void LayerController::moveDraggedRows (int dropIndex, const std::vector<LayerItem*>& dragged, LayerItem* pressed)
{
    if (layerStack == nullptr || dragged.empty())
        return;

    if (dragged.size() == 1)
    {
        auto* row = dragged.front();
        const int index = indexOf (rows, row);

        if (index >= (int) rows.size() || dropIndex == index || dropIndex < 0 || dropIndex >= (int) rows.size())
            return;

        // dropIndex counts places after the removal, so the row ends exactly there: with A B C D,
        // moving index 0 to 2 gives B C A D.
        rows.erase (rows.begin() + index);
        rows.insert (rows.begin() + dropIndex, row);

        auto layer = layerStack->detachLayer (&row->getLayer());

        if (layer != nullptr)
        {
            // Row index i belongs to stack index i + 1; the topmost row is appended instead of
            // inserted.
            if (dropIndex < (int) rows.size() - 1)
            {
                layerStack->insertLayerAt (std::move (layer), dropIndex);   // stack index dropIndex + 1
            }
            else
            {
                layer->setManager (layerStack);
                layerStack->appendLayer (std::move (layer));
            }
        }

        int y = 0;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        {
            // The dragged row is not animated because it follows the pointer, but its height still
            // counts, which leaves a gap for it.
            if (*it != row)
                animateRowTo (**it, y, 1.0f);

            y += (*it)->getRowHeight() + 1;
        }

        return;
    }

    // The expressions below refer to the pressed row by this ID, so no row may keep it from an
    // earlier drag.
    for (auto* row : rows)
        row->setComponentID ({});

    pressed->setComponentID ("draggingLayer");
    // Must come before the offsets, which are read from the new order of rows.
    regroupSelection (dragged, pressed);

    const auto above = selectedRowsAbove (pressed);
    const int h = pressed->getRowHeight();
    // With 41-pixel rows and two selected rows above the pressed one, the offsets are 84 and then
    // 42, so the block stays together with one pixel between rows.
    int offsetAbove = (int) above.size() * (h + 1);
    int offsetBelow = 0;
    int y = 0;
    bool belowPressed = false;

    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    {
        auto* row = *it;
        const int rowHeight = row->getRowHeight();

        if (row == pressed)
        {
            belowPressed = true;
        }
        else if (! row->getLayer().isSelected())
        {
            animateRowTo (*row, y, 1.0f);
        }
        else if (! belowPressed)
        {
            setBoundsExpression (*row, "0, draggingLayer.top - " + juce::String (offsetAbove)
                                        + ", left + width, top + " + juce::String (rowHeight));
            offsetAbove -= rowHeight + 1;
        }
        else
        {
            offsetBelow += rowHeight + 1;
            setBoundsExpression (*row, "0, draggingLayer.top + " + juce::String (offsetBelow)
                                        + ", left + width, top + " + juce::String (rowHeight));
        }

        y += rowHeight + 1;
    }
}

void LayerController::regroupSelection (const std::vector<LayerItem*>& dragged, LayerItem* pressed)
{
    (void) dragged;   // the block is the selection, read from the layers

    if (layerStack == nullptr || pressed == nullptr)
        return;

    std::vector<Layer*> layers;
    std::vector<int> heights;
    for (auto* row : rows)
    {
        layers.push_back (&row->getLayer());
        heights.push_back (row->getRowHeight());
    }

    // Returns old indices in their new order: {1, 0, 2} turns A B C into B A C. Each index has to
    // occur once, or a row would be lost or doubled.
    const auto order = LayerRowOrder::dropSelectedRows (*layerStack, layers, heights, indexOf (rows, pressed), pressed->getY());

    std::vector<LayerItem*> reordered;
    for (int old : order)
        reordered.push_back (rows[(size_t) old]);

    rows = reordered;
}

// Collects from the top of the panel down and stops at pressed, which is left out.
std::vector<LayerItem*> LayerController::selectedRowsAbove (LayerItem* pressed) const
{
    std::vector<LayerItem*> above;

    for (int i = (int) rows.size() - 1; i >= 0 && rows[(size_t) i] != pressed; --i)
        if (rows[(size_t) i]->getLayer().isSelected())
            above.push_back (rows[(size_t) i]);

    return above;
}

// Collects from the row just under pressed downwards, nearest first. If pressed is not listed, the
// search starts at the top and finds the whole selection.
std::vector<LayerItem*> LayerController::selectedRowsBelow (LayerItem* pressed) const
{
    std::vector<LayerItem*> below;
    const int at = indexOf (rows, pressed);

    for (int i = at - 1; i >= 0; --i)
        if (rows[(size_t) i]->getLayer().isSelected())
            below.push_back (rows[(size_t) i]);

    return below;
}

void LayerController::mouseUp (const juce::MouseEvent& e)
{
    multiDragComponent.reset();

    deleteDragShadow();

    if (scroller == nullptr || ! hasPicture())
        return;

    for (auto* row : rows)
        row->dragging = false;

    scroller->mouseUp (e);

    auto* parent = e.eventComponent != nullptr ? e.eventComponent->getParentComponent() : nullptr;
    auto* subRow = dynamic_cast<SubLayerItem*> (parent);

    if (dragStarted && pressedRow != nullptr && layerStack != nullptr)
    {
        std::vector<Layer*> order;
        for (auto* row : rows)
            order.push_back (&row->getLayer());

        // The whole row order is handed over once more, which also covers a block drag, where
        // moveDraggedRows itself moves no layer in the stack.
        LayerRowOrder::rewriteStack (*layerStack, order);

        auto* pinned = layerStack->getPinnedLayer();

        // The pinned layer belongs at stack index 1, which is row 0, the bottom of the panel. When
        // a drag put something below it, stack and rows are both corrected before the rows are
        // animated.
        if (pinned != nullptr && layerStack->getLayer (1) != pinned)
        {
            layerStack->movePinnedLayerDown();
            lowestMovedIndex = 1;

            if (auto* pinnedRow = findRow (pinned))
            {
                rows.erase (std::find (rows.begin(), rows.end(), pinnedRow));
                rows.insert (rows.begin(), pinnedRow);
            }
        }

        // A row dragged away and back also gets here, since the recorded index is never raised
        // during a press.
        if (lowestMovedIndex < 1000)
            startTimer (rerenderTimer, 160);

        if (subRow != nullptr)
        {
            if (subRow->parentRow != nullptr)
                subRow->parentRow->animateSubRows();
        }
        else
        {
            animateRowsToPlace();
        }
    }

    // Reset before the sub-row gets the release: selecting can rebuild the rows and delete the
    // event's component, so nothing may follow that call.
    dragStarted = false;

    // A release on a sub-row's background selects that sub-row.
    if (subRow != nullptr && dynamic_cast<juce::ImageComponent*> (e.eventComponent) != nullptr)
        subRow->mouseUp (e.getEventRelativeTo (subRow));
}
