#pragma once

#include "dormant/items/KwPlacement.h"
#include "dormant/tools/placement/KwPlacementConstraint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class KwPlacementTool;
class ToolCanvas;

/** What a placement tool is doing with the pointer (stored as an int; subclasses compare values). */
enum KwPlacementDragMode
{
    dragCorner0 = 0,
    dragCorner1 = 1,
    dragCorner2 = 2,
    dragCorner3 = 3,
    dragMove = 5,
    dragNone = 10,
    dragPictureTool11 = 11,
    dragPictureTool12 = 12,
    dragTopEdge = 20,
    dragBottomEdge = 21,
    dragRightEdge = 22,
    dragLeftEdge = 23,
    dragMarquee = 50,
    dragEditButton = 100,
    dragCloseButton = 101,
    dragCloneButton = 102
};

/** The owner of a placement tool's items. The tool keeps no list of its own: it asks for the
    items on every event, changes them in place and reports every change here. Message thread.
*/
class KwPlacementToolCallback
{
public:
    virtual ~KwPlacementToolCallback() = default;

    /** An item, or the group's selection frame, changed.
        @param previous  the item as it was before this step (a drag step) or before the edit began
        @param final     false for a drag step or an arrow press, true when the change is committed
    */
    virtual void placementChanged (KwPlacementTool& tool, KwPlacement* item, const KwPlacement& previous, bool final) = 0;

    /** The owner's items, bottom-most first. The pointers stay the owner's. */
    virtual std::vector<KwPlacement*> getItems (KwPlacementTool& tool) = 0;

    /** The selection changed; item is the one selected item, or null (none or a group). */
    virtual void selectionChanged (KwPlacementTool& tool, KwPlacement* item) { (void) tool; (void) item; }

    /** False to repaint only (no render) during drag steps. */
    virtual bool shouldRenderWhileDragging (KwPlacementTool& tool) { (void) tool; return true; }

    /** Draws on top of the tool's overlay. */
    virtual void paintOverlay (KwPlacementTool& tool, juce::Graphics& g, ToolCanvas& canvas) { (void) tool; (void) g; (void) canvas; }

    /** Delete or Backspace: the owner may delete the selected items. */
    virtual void deleteSelection (KwPlacementTool& tool) { (void) tool; }

    /** The edit, close (item null for a group) and clone buttons were pressed. */
    virtual void editItem (KwPlacementTool& tool, KwPlacement* item) { (void) tool; (void) item; }
    virtual void closeItem (KwPlacementTool& tool, KwPlacement* item) { (void) tool; (void) item; }
    virtual void cloneItem (KwPlacementTool& tool, KwPlacement* item) { (void) tool; (void) item; }

    /** The smallest width and height an edge drag may leave (picture pixels). */
    virtual juce::Point<float> getMinimumSize() { return { 1.0f, 1.0f }; }
};
