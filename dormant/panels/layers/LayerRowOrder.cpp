/*
 * Computes where dragged layer rows land and puts the layer stack into the resulting order. The
 * row arrays run lowest layer first while regroupSelection works top row first, so
 * dropSelectedRows flips the rows on the way in and the answer on the way out. It then passes the
 * reordered layers to rewriteStack, which empties and refills the stack. findDropIndex stands
 * apart: it finds the nearest slot for one row and changes nothing.
 */
#include "dormant/panels/layers/LayerRowOrder.h"

#include "layers/LayerManager.h"

#include <algorithm>
#include <cstdlib>

int LayerRowOrder::findDropIndex (const std::vector<int>& rowHeights, int ownIndex, int rowTop, int rowHeight)
{
    const int centre = rowTop + rowHeight / 2;
    int best = 10000;
    int result = ownIndex;
    int above = 0;

    // With three rows 20 high and a dragged row at top 30, centre is 40. The slot centres from the
    // top down are 11, 32 and 53, the distances 29, 8 and 13, so index 1 wins.
    for (int i = (int) rowHeights.size() - 1; i >= 0; --i)
    {
        const int slotCentre = rowHeights[(size_t) i] / 2 + above + 1;
        const int distance = std::abs (centre - slotCentre);

        if (distance < best)
        {
            best = distance;
            result = i;
        }

        above += rowHeights[(size_t) i] + 1;
    }

    return result;
}

std::vector<int> LayerRowOrder::regroupSelection (const std::vector<bool>& selected, const std::vector<int>& heights,
                                                  int pressed, int pressedTop)
{
    const int count = (int) selected.size();
    std::vector<int> block, others;
    int selectedAbove = 0, firstAboveHeight = 0;

    for (int i = 0; i < count; ++i)
    {
        if (selected[(size_t) i])
        {
            block.push_back (i);

            if (i < pressed)
            {
                if (selectedAbove++ == 0)
                    firstAboveHeight = heights[(size_t) i];
            }
        }
        else
        {
            others.push_back (i);
        }
    }

    // Four rows 20 high, positions 1 and 3 selected, 3 pressed at top 30: one selected row above
    // gives top = 30 - 20 = 10 and k = (10 + 10) / 20 = 1, so the order becomes 0, 1, 3, 2. A zero
    // height or a pressed position outside the list gives k = 0, which puts the block first.
    const int h = pressed >= 0 && pressed < count ? heights[(size_t) pressed] : 0;
    const int top = pressedTop - selectedAbove * firstAboveHeight;
    const int k = h > 0 ? (int) ((float) (h / 2 + top) / (float) h) : 0;
    const auto split = (size_t) juce::jlimit (0, (int) others.size(), k);

    std::vector<int> order (others.begin(), others.begin() + (std::ptrdiff_t) split);
    order.insert (order.end(), block.begin(), block.end());
    order.insert (order.end(), others.begin() + (std::ptrdiff_t) split, others.end());
    return order;
}

void LayerRowOrder::rewriteStack (LayerManager& stack, const std::vector<Layer*>& layersLowestFirst)
{
    auto taken = stack.removeLayers (false, false);

    for (auto* layer : layersLowestFirst)
    {
        auto owned = std::find_if (taken.begin(), taken.end(), [layer] (const auto& l) { return l.get() == layer; });

        if (owned == taken.end())
            continue;

        (*owned)->setManager (&stack);
        stack.appendLayer (std::move (*owned));
    }

    // A layer without a row (none when the rows mirror the stack) keeps its place on top.
    for (auto& left : taken)
        if (left != nullptr)
            stack.appendLayer (std::move (left));
}

std::vector<int> LayerRowOrder::dropSelectedRows (LayerManager& stack, std::vector<Layer*>& rowLayers,
                                                  std::vector<int>& rowHeights, int dragged, int draggedTop)
{
    const int count = (int) rowLayers.size();
    std::vector<bool> selected;
    std::vector<int> heights;

    for (int i = count - 1; i >= 0; --i)
    {
        selected.push_back (rowLayers[(size_t) i] != nullptr && rowLayers[(size_t) i]->isSelected());
        heights.push_back (rowHeights[(size_t) i]);
    }

    const auto display = regroupSelection (selected, heights, count - 1 - dragged, draggedTop);

    std::vector<int> stackOrder;
    // Reading the display order backwards and mirroring each position restores stack order: with
    // four rows, display 0, 1, 3, 2 becomes 1, 0, 2, 3.
    for (auto it = display.rbegin(); it != display.rend(); ++it)
        stackOrder.push_back (count - 1 - *it);

    std::vector<Layer*> layers;
    std::vector<int> newHeights;
    for (int old : stackOrder)
    {
        layers.push_back (rowLayers[(size_t) old]);
        newHeights.push_back (rowHeights[(size_t) old]);
    }

    // The old vectors are replaced only now because the loop above still indexes them by old
    // position.
    rowLayers = layers;
    rowHeights = newHeights;
    rewriteStack (stack, rowLayers);
    return stackOrder;
}
