#pragma once

#include "dormant/panels/layers/LayerControllerDelegate.h"
#include "dormant/panels/layers/LayerItem.h"
#include "dormant/tools/placement/KwLayerPanelAccess.h"
#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwCallOutBox.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwPopoverComboBox.h"
#include "widgets/KwScroller.h"

#include <memory>
#include <vector>

class LayerManager;

/** The "LAYERS" side panel of the layered mode: one row per effect layer of the stack (the photo
    layer has none), the top of the stack on top, and under a row the rows of its sub-layers.

    The user selects rows (click, Ctrl toggle, Select All), adds a layer of a registered type,
    removes the selected layers, duplicates, resets the stack, saves the selection as a layer
    preset and drags rows to reorder the stack. The panel edits the LayerManager directly and asks
    the workspace for what only it can do through LayerControllerDelegate.

    Rows are rebuilt from the stack after every selection change and removal: selection,
    visibility and names live in the layers, and no row outlives a rebuild. A row that starts
    a selection change is deleted by it, so callers read what they need first.

    The delegate and the stack are set by the creator before the first update and are borrowed.
    While the delegate reports no open picture, buttons and the mouse do nothing. Message thread.
*/
class LayerController : public KwColorComponent,
                        public juce::Button::Listener,
                        public KwControlChangedCallback,
                        public juce::MultiTimer,
                        public KwPopoverComboBoxCallback,
                        public KwLayerPanelAccess
{
public:
    LayerController();
    ~LayerController() override;

    /** Sets the workspace (borrowed; may be null) and reads its layer limit. */
    void setDelegate (LayerControllerDelegate* newDelegate);
    LayerControllerDelegate* getDelegate() const noexcept { return delegate; }

    /** Sets the stack shown (borrowed; may be null: no rows). */
    void setLayerStack (LayerManager* stack) noexcept { layerStack = stack; }
    LayerManager* getLayerStack() const noexcept { return layerStack; }

    //==============================================================================
    /** The first row whose layer, or one of whose sub-layers, is selected (a selected
        sub-layer's row wins over its layer's row); null when nothing is selected.
    */
    virtual LayerItem* getSelectedRow();

    /** Adds a row for layer (owned by the stack afterwards): position -1 puts the layer after the
        selection, any other value on top. Selects it, tells the listeners and pushes an undo
        snapshot.
        @returns the layer (its row is rebuilt by the selection), or null when refused
    */
    virtual Layer* addLayerRow (std::unique_ptr<Layer> layer, int position);

    virtual void selectAll();
    virtual void deselectAll();

    /** Selects layer's row (toggle: Ctrl); null deselects everything; a layer without a row is
        ignored.
    */
    void selectLayer (Layer* layer, bool toggle) override;

    /** Selects row (a layer or sub-layer row) alone, or toggles it; null deselects everything.
        Rebuilds every row, row included, unless a plain selection changes nothing.
        @param keepScrollPosition  no scrolling to the selection afterwards
    */
    virtual void selectRow (LayerItem* row, bool toggle, bool keepScrollPosition);

    /** Deletes row's layer (or sub-layer) and selects a neighbour. */
    virtual void removeRow (LayerItem* row);
    virtual void removeRowAt (int index);
    void removeLayer (Layer* layer) override;

    /** Moves every row to its slot over 150 ms, then fades the rows in. */
    virtual void animateRowsToPlace();

    /** The row that shows layer (sub-layer rows included), or null. */
    virtual LayerItem* findRow (Layer* layer);

    /** Enables the add-layer button exactly while the row count is below the limit. */
    virtual void updateAddLayerButton();

    /** The row index whose slot centre is nearest to row's current centre. */
    virtual int findDropIndex (LayerItem* row);

    void addLayerChangedDelegate (LayerChangedDelegate* listener) override;
    void removeLayerChangedDelegate (LayerChangedDelegate* listener) override;

    /** Scrolls so that the first selected row is in view (when it is not). */
    virtual void scrollToSelection();

    /** Deletes every row and makes them again from the stack. */
    virtual void rebuildRows();

    /** Makes the title bar, buttons, scroller and row container (once). */
    virtual void buildPanel();

    //==============================================================================
    void update() override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override { controlChanged (button); }
    void controlChanged (juce::Component* sender) override;
    void timerCallback (int timerID) override;
    void popoverItemChosen (KwPopoverComboBox* comboBox, int index) override;
    void popoverDismissed (KwPopoverComboBox* comboBox) override;

    /** The choice of the duplicate pop-over (or of the layer-type list). */
    virtual void itemChosen (KwPopoverComboBox* comboBox, int index);

    //==============================================================================
    /** The rows, index 0 the lowest effect layer. */
    const std::vector<LayerItem*>& getRows() const noexcept { return rows; }
    juce::Button* getButton (const juce::String& name) const;
    KwScroller* getScroller() const noexcept { return scroller; }
    KwComponent* getRowContainer() const noexcept { return rowContainer; }
    KwPopoverComboBox* getPopover() const noexcept { return popover.get(); }
    KwCallOutBox* getSubLayerCallOut() const noexcept { return subLayerCallOut.get(); }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    bool isRowsDragMode() const noexcept { return rowsDragMode; }
    int getLowestMovedIndex() const noexcept { return lowestMovedIndex; }

    /** The ids of the panel's timers. */
    enum TimerId : int { longPressTimer = 100, fadeInTimer = 150, rerenderTimer = 1000 };

protected:
    bool hasPicture() const { return delegate != nullptr && delegate->hasOpenPicture(); }
    int countRowsFor (bool selectedOnly) const;
    bool atLayerLimit() const;

    /** Moves the dragged rows (and their layers) to the drop index during a drag. */
    void moveDraggedRows (int dropIndex, const std::vector<LayerItem*>& dragged, LayerItem* pressed);

    /** The reorder of a block of several rows (LayerRowOrder::dropSelectedRows on the rows). */
    void regroupSelection (const std::vector<LayerItem*>& dragged, LayerItem* pressed);

    /** The selected rows above (below) the pressed row, top to bottom. */
    std::vector<LayerItem*> selectedRowsAbove (LayerItem* pressed) const;
    std::vector<LayerItem*> selectedRowsBelow (LayerItem* pressed) const;

    void animateRowTo (LayerItem& row, int y, float alpha);
    void layOutRowContainer (int totalHeight);
    int totalRowHeight() const;
    void tellListeners (Layer* layer);
    void showDuplicatePopover();
    void showLayerTypePopover();
    void showSubLayerCallOut();
    void addChosenSubLayer (const juce::String& controlName);
    void removeSelectedLayers();
    void duplicateSelectedLayers();
    std::unique_ptr<Layer> makeCopy (const Layer& source) const;
    LayerItem* insertRowFor (Layer& layer, int rowIndex, int top);
    void closeSubLayerCallOut();

    EaseComponentAnimator animator;
    juce::Component::SafePointer<KwComponent> dragShadow;   // in the row container while rows are dragged
    std::unique_ptr<KwComponent> multiDragComponent;        // only while a block is dragged; never shown
    void deleteDragShadow();
    LayerControllerDelegate* delegate = nullptr;
    int maxLayerCount = 10;
    LayerManager* layerStack = nullptr;
    std::vector<LayerItem*> rows;
    std::vector<LayerChangedDelegate*> listeners;
    std::unique_ptr<KwComponent> subLayerList;        // the sub-layer call-out's content
    std::unique_ptr<KwCallOutBox> subLayerCallOut;
    std::unique_ptr<KwPopoverComboBox> popover;        // the list shown, until the next one
    juce::Button* addSubLayerButton = nullptr;         // made but never shown
    juce::Button* addLayerButton = nullptr;

    // Dragging.
    bool dragStarted = false;
    bool rowsDragMode = false;
    int pressX = 0, pressY = 0;
    int pressedRowTop = 0, pressedRowHeight = 0;
    LayerItem* pressedRow = nullptr;
    int lowestMovedIndex = -1;

    juce::Button* duplicateButton = nullptr;
    juce::Button* removeButton = nullptr;
    KwScroller* scroller = nullptr;
    KwComponent* rowContainer = nullptr;

private:
    std::unique_ptr<juce::ImageButton> hiddenSubLayerButton;   // owner of addSubLayerButton

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerController)
};
