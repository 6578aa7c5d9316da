#pragma once

#include <vector>

class Layer;
class LayerManager;

/** The arithmetic of reordering the layer panel's rows by dragging, kept apart from the
    components so that it can be checked with plain tables. Rows are counted in stack order
    (index 0 the lowest effect layer, directly above the photo); the panel shows the last row on
    top, each row 1 pixel below the one above it.
*/
namespace LayerRowOrder
{
    /** The slot whose centre is nearest to a dragged row's centre.

        Slot i's centre is h_i / 2 + s + 1, where s is the sum of (height + 1) of the rows above
        slot i; the slots are tried from the top down and only a strictly smaller distance wins,
        so a tie keeps the higher slot.

        @param rowHeights  every row's height, in stack order
        @param ownIndex    the dragged row's index; rowHeights.size() when it is not in the list
        @param rowTop      the dragged row's current top (row-container coordinates)
        @param rowHeight   the dragged row's height
        @returns the nearest slot, or ownIndex when no slot lies within 10000 pixels
    */
    int findDropIndex (const std::vector<int>& rowHeights, int ownIndex, int rowTop, int rowHeight);

    /** The display order (top first) after a block of selected rows was dropped.

        With S the selected rows and U the others, both top first: t = the pressed row's top minus
        (number of selected rows above it) x (height of the topmost of them), H = the pressed
        row's height and k = int ((H / 2 + t) / H) (integer half, floating division, truncated).
        The new order is the first k rows of U (none when k <= 0, all when U is shorter), then S,
        then the rest of U.

        @param selected    each row's selection, top first
        @param heights     each row's height, top first
        @param pressed     the pressed row's position in that order
        @param pressedTop  the pressed row's current top
        @returns the old top-first positions in their new top-first order
    */
    std::vector<int> regroupSelection (const std::vector<bool>& selected, const std::vector<int>& heights,
                                       int pressed, int pressedTop);

    /** Empties the stack down to the photo layer without deleting any layer, then appends the
        given layers (lowest first), each taking the stack as its manager. Nothing is deleted: a
        layer of the stack missing from the list goes back on top, and a listed layer that is not
        in the stack is skipped.
    */
    void rewriteStack (LayerManager& stack, const std::vector<Layer*>& layersLowestFirst);

    /** The end of a drag of several selected rows: reorders the rows as regroupSelection says
        (the selection is read from the layers) and rewrites the stack in the new row order.

        @param rowLayers    each row's layer in stack order; reordered in place
        @param rowHeights   each row's height in stack order; reordered in place
        @param dragged      the dragged row's index in stack order
        @param draggedTop   the dragged row's top where the pointer left it
        @returns the old stack-order indices in their new stack order
    */
    std::vector<int> dropSelectedRows (LayerManager& stack, std::vector<Layer*>& rowLayers,
                                       std::vector<int>& rowHeights, int dragged, int draggedTop);
}
