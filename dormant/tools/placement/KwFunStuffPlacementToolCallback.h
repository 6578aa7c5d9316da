#pragma once

#include "dormant/tools/placement/KwFunItem.h"

#include <memory>
#include <vector>

class KwFunStuffPlacementTool;

/** The owner of the placed pictures a fun-stuff placement tool edits. Message thread. */
class KwFunStuffPlacementToolCallback
{
public:
    virtual ~KwFunStuffPlacementToolCallback() = default;

    /** A picture changed.
        @param previous  the picture's placement when the button went down
        @param region    the changed region, picture pixels
        @param final     false for a drag step, true when committed
    */
    virtual void placementChanged (KwFunStuffPlacementTool& tool, KwFunItem* item, const KwPlacement& previous,
                                   const KwFloatRect& region, bool final) = 0;

    /** The owner's pictures, bottom-most first. The tool may append duplicates to the list (the
        list then owns them) and reorder it.
    */
    virtual std::vector<std::unique_ptr<KwFunItem>>& getItems (KwFunStuffPlacementTool& tool) = 0;

    /** The close button was clicked on item: the owner may delete it. */
    virtual void deleteItem (KwFunItem* item) { (void) item; }

    /** The selection changed; item is the selected picture or null. */
    virtual void selectionChanged (KwFunStuffPlacementTool& tool, KwFunItem* item) { (void) tool; (void) item; }

    /** The reset button was clicked on item. */
    virtual void resetItem (KwFunItem* item) { (void) item; }

    /** False to repaint only (no render) during drag steps. */
    virtual bool shouldRenderWhileDragging() { return true; }

    /** Draws on top of the tool's overlay. */
    virtual void paintOverlay (KwFunStuffPlacementTool& tool, juce::Graphics& g, ToolCanvas& canvas) { (void) tool; (void) g; (void) canvas; }
};
