#pragma once

#include "dormant/tools/placement/KwPlacementToolCallback.h"

#include <algorithm>
#include <vector>

/** Small helpers the placement tools share (picture rectangles, item lists, drag modes). */
namespace PlacementToolHelpers
{
    /** The radius of every handle, in view pixels. */
    constexpr float handleRadius = 15.0f;

    /** The union of two rectangles; an empty one (KwFloatRect::empty) adds nothing. */
    inline KwFloatRect unite (const KwFloatRect& a, const KwFloatRect& b) noexcept
    {
        if (a == KwFloatRect::empty())
            return b;

        if (b == KwFloatRect::empty())
            return a;

        return { std::min (a.left, b.left), std::min (a.top, b.top), std::max (a.right, b.right), std::max (a.bottom, b.bottom) };
    }

    /** The rectangle spanned by two points. */
    inline KwFloatRect spanned (juce::Point<float> a, juce::Point<float> b) noexcept
    {
        return { std::min (a.x, b.x), std::min (a.y, b.y), std::max (a.x, b.x), std::max (a.y, b.y) };
    }

    /** True when centre, size and orientation are exactly equal. */
    inline bool samePlacement (const KwTransform& a, const KwTransform& b) noexcept
    {
        return a.center.x == b.center.x && a.center.y == b.center.y && a.scale.x == b.scale.x
            && a.scale.y == b.scale.y && a.orientation == b.orientation;
    }

    /** The item's index in the list, or -1. */
    template <class T>
    int indexOf (const std::vector<T*>& items, const void* item) noexcept
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == item)
                return (int) i;

        return -1;
    }

    /** True when the picture point lies on the item (its coverage is not 0). */
    inline bool covers (const KwTransform& item, juce::Point<float> p) noexcept
    {
        return item.quadCoverage (p.x, p.y) != 0.0f;
    }

    /** The resize handle (4 top, 5 bottom, 6 left, 7 right) of an edge drag mode, or -1. */
    inline int resizeHandleForEdge (int mode) noexcept
    {
        switch (mode)
        {
            case dragTopEdge:    return 4;
            case dragBottomEdge: return 5;
            case dragLeftEdge:   return 6;
            case dragRightEdge:  return 7;
            default:             return -1;
        }
    }

    inline bool isCornerMode (int mode) noexcept  { return mode >= dragCorner0 && mode <= dragCorner3; }
    inline bool isEdgeMode (int mode) noexcept    { return mode >= dragTopEdge && mode <= dragLeftEdge; }
    inline bool isButtonMode (int mode) noexcept  { return mode >= dragEditButton && mode <= dragCloneButton; }
}
