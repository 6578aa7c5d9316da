/*
 * Moves, resizes, stores and hit-tests a rotated rectangle held as centre, size and orientation,
 * with four corners derived from them. Most changes end in updateCorners, but resizeFromHandle
 * leaves that to its caller, and overlapsRect reads the corners as they are. Remapping and
 * refitting both pass points through the source's unit square into the target quad; the first
 * scales the size by the side ratios, the second measures it from the mapped corners. Saving and
 * loading share a reference canvas in stretch mode and use picture pixels otherwise.
 */
#include "dormant/items/KwPlacement.h"

#include "dormant/items/GeometryHelpers.h"
#include "imaging/brushes/DataItemStorage.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double halfPi = 1.57079632679489661923;
    const KwStrokePoint referenceCanvas { 1000.0f, 1000.0f };

    float finiteOr (float v, float fallback) noexcept
    {
        return std::isfinite (v) ? v : fallback;
    }

    /** side x target / source; side itself when the source side is 0 (or the result is not finite). */
    float scaledSide (float side, float target, float source) noexcept
    {
        // A side of 100 with target 300 and source 200 becomes 150.
        const float scaled = side * target / source;
        return std::isfinite (scaled) ? scaled : side;
    }
}

KwPlacement::KwPlacement() noexcept
{
    updateCorners();
}

KwPlacement::KwPlacement (const KwStrokePoint& c, const KwStrokePoint& size, double theta) noexcept
{
    // These members belong to KwTransform, so they are assigned here and not in an initialiser
    // list.
    center = c;
    scale = size;
    orientation = theta;
    updateCorners();
}

void KwPlacement::remapBetween (KwTransform target, KwTransform source) noexcept
{
    scale.x = scaledSide (scale.x, target.scale.x, source.scale.x);
    scale.y = scaledSide (scale.y, target.scale.y, source.scale.y);

    float u = center.x, v = center.y;
    // Both calls rewrite u and v in place: picture coordinates become unit-square coordinates,
    // then picture coordinates in the target.
    source.mapToUnitSquare (u, v);
    target.quadPoint (u, v);
    center.x = u;
    center.y = v;

    orientation += target.orientation - source.orientation;
    updateCorners();
}

void KwPlacement::saveToSet (KwPropertySet& parent, const juce::String& key, const KwStrokePoint& imageSize, int mode) const
{
    KwStrokePoint c = center, size = scale;

    // In a picture 500 wide, a centre x of 250 is stored as 500. The work is done on copies, so
    // saving leaves the placement as it is.
    if (mode == RescaleMode::stretch)
    {
        rescalePoint (c, referenceCanvas, imageSize, RescaleMode::stretch);
        rescalePoint (size, referenceCanvas, imageSize, RescaleMode::stretch);
    }

    KwPropertySet child;
    DataItemStorage::setDouble (child, "origImageSize.x", imageSize.x);
    DataItemStorage::setDouble (child, "origImageSize.y", imageSize.y);
    DataItemStorage::setDouble (child, "transform.center.x", c.x);
    DataItemStorage::setDouble (child, "transform.center.y", c.y);
    DataItemStorage::setDouble (child, "transform.scale.x", size.x);
    DataItemStorage::setDouble (child, "transform.scale.y", size.y);
    DataItemStorage::setDouble (child, "transform.orientation", static_cast<float> (orientation));
    child.setIntValue ("isSelected", isSelected ? 1 : 0);
    DataItemStorage::storeChildSet (parent, key, child);
}

void KwPlacement::loadFromSet (const KwPropertySet& parent, const juce::String& key, const KwStrokePoint& imageSize, int mode)
{
    // Unlike a light, a placement with nothing stored is still overwritten, with values derived
    // from zeros.
    const auto child = DataItemStorage::readChildSet (parent, key).value_or (KwPropertySet());
    const auto number = [&child] (const char* name) { return finiteOr (DataItemStorage::getFloat (child, name, 0.0f), 0.0f); };

    KwStrokePoint c (number ("transform.center.x"), number ("transform.center.y"));
    KwStrokePoint size (number ("transform.scale.x"), number ("transform.scale.y"));
    const double theta = number ("transform.orientation");
    const KwStrokePoint original (number ("origImageSize.x"), number ("origImageSize.y"));
    const bool selected = child.getIntValue ("isSelected", 0) != 0;

    // The negated comparisons send zero and negative picture sizes this way, which also protects
    // the divisions in the other branch.
    if (mode == RescaleMode::stretch || ! (original.x > 0.0f) || ! (original.y > 0.0f))
    {
        rescalePoint (c, imageSize, referenceCanvas, mode);
        rescalePoint (size, imageSize, referenceCanvas, mode);
    }
    else
    {
        // The smaller ratio makes the old picture fit whole, and the spare space is split evenly.
        // From 400 x 200 to 800 x 800, s is 2 and the vertical margin 200, so a centre of (100,
        // 50) moves to (200, 300).
        const float s = std::min (imageSize.x / original.x, imageSize.y / original.y);
        size.x *= s;
        size.y *= s;
        c.x = c.x * s + (imageSize.x - original.x * s) / 2.0f;
        c.y = c.y * s + (imageSize.y - original.y * s) / 2.0f;
    }

    center = KwStrokePoint (finiteOr (c.x, 0.0f), finiteOr (c.y, 0.0f));
    // NaN fails the >= 1 test, so it ends as 1 just like a size that is too small.
    scale = KwStrokePoint (size.x >= 1.0f && std::isfinite (size.x) ? size.x : 1.0f,
                           size.y >= 1.0f && std::isfinite (size.y) ? size.y : 1.0f);
    orientation = theta;
    isSelected = selected;
    updateCorners();
}

void KwPlacement::resizeFromHandle (int handle, const KwStrokePoint& point, bool keepShape, const KwStrokePoint& minimumSize) noexcept
{
    if (handle < 0 || handle > 7)
        return;

    const double w = scale.x, h = scale.y;
    const double minW = minimumSize.x, minH = minimumSize.y;

    // Per handle: the anchor's local offset in half sizes, and which of u and v it drags
    // (+1 towards positive, -1 towards negative, 0 not at all).
    struct Handle { double anchorU, anchorV; int dragU, dragV; };
    // The rows follow the handle numbers: four corners, then top, bottom, left and right. Corner 0
    // is anchored at corner 3 and corner 1 at corner 2, with positive v pointing down.
    static constexpr Handle handles[] = {
        {  1,  1, -1, -1 }, {  1, -1, -1,  1 }, { -1,  1,  1, -1 }, { -1, -1,  1,  1 },
        {  0,  1,  0, -1 }, {  0, -1,  0,  1 }, {  1,  0, -1,  0 }, { -1,  0,  1,  0 },
    };
    const auto& hd = handles[handle];

    const auto anchor = localToPicture (hd.anchorU * w / 2.0, hd.anchorV * h / 2.0);
    const double dx = static_cast<double> (point.x) - anchor.x;
    const double dy = static_cast<double> (point.y) - anchor.y;
    const double c = std::cos (orientation), s = std::sin (orientation);
    // Rotates the anchor-to-pointer offset into the placement's own axes. The centre shift further
    // down uses the inverse, so the signs in the two places must change together.
    const double du = dx * c - dy * s;
    const double dv = dx * s + dy * c;

    // The drag sign makes outward distances positive. For a left handle, du = -120 gives a width
    // of 120; a pointer dragged past the anchor gives a negative value, which the minimum
    // replaces.
    double newW = hd.dragU != 0 ? std::max (hd.dragU * du, minW) : w;
    double newH = hd.dragV != 0 ? std::max (hd.dragV * dv, minH) : h;
    bool centreStays = false;

    if (keepShape && handle < 4)
    {
        const double aspect = w / h;

        if (aspect != 0.0 && std::isfinite (aspect))
        {
            // Only the side that is too small for the ratio is enlarged. At aspect 2, a proposed
            // 100 x 80 becomes 160 x 80.
            if (std::abs (newW) > std::abs (newH * aspect))
                newH = std::copysign (std::abs (newW / aspect), newH);
            else
                newW = std::copysign (std::abs (newH * aspect), newW);
        }
    }
    else if (keepShape)
    {
        // newW was measured from the opposite edge, so the change is doubled to cover both sides:
        // a width of 100 dragged to 130 becomes 160 about the same centre.
        if (hd.dragU != 0)
            newW = 2.0 * newW - w;
        else
            newH = 2.0 * newH - h;

        centreStays = true;
    }

    if (! centreStays)
    {
        // Moving the centre by half the growth, towards the drag, holds the anchor in place. When
        // the right edge takes the width from 100 to 140, the centre moves 20 along u and the left
        // edge stays put.
        const double mu = hd.dragU * (newW - w) / 2.0;
        const double mv = hd.dragV * (newH - h) / 2.0;
        center.x = static_cast<float> (center.x + mu * c + mv * s);
        center.y = static_cast<float> (center.y - mu * s + mv * c);
    }

    scale.x = static_cast<float> (newW);
    scale.y = static_cast<float> (newH);
}

bool KwPlacement::overlapsRect (const KwFloatRect& rect) const noexcept
{
    for (const auto* corner : { &corner0, &corner2, &corner1, &corner3 })
        if (rect.contains (corner->x, corner->y))
            return true;

    // Covers a rectangle lying wholly within the quad, where no quad corner is inside the
    // rectangle and no edges cross.
    if (quadCoverage (rect.left, rect.top) != 0.0f && quadCoverage (rect.left, rect.bottom) != 0.0f
        && quadCoverage (rect.right, rect.top) != 0.0f && quadCoverage (rect.right, rect.bottom) != 0.0f)
        return true;

    const KwSegment rectEdges[] = {
        { { rect.left, rect.bottom }, { rect.left, rect.top } },
        { { rect.left, rect.bottom }, { rect.right, rect.bottom } },
        { { rect.right, rect.bottom }, { rect.right, rect.top } },
        { { rect.right, rect.top }, { rect.left, rect.top } },
    };

    // Catches shapes that cross like a plus sign, where neither has a corner inside the other.
    for (int e = 0; e < 4; ++e)
    {
        const auto edge = edgeSegment (e);
        KwStrokePoint crossing;

        for (const auto& rectEdge : rectEdges)
            if (edge.intersection (rectEdge, crossing))
                return true;
    }

    return false;
}

void KwPlacement::refitBetween (KwTransform target, KwTransform source) noexcept
{
    KwStrokePoint mapped[4];

    for (int i = 0; i < 4; ++i)
    {
        float x = cornerOf (i).x, y = cornerOf (i).y;
        source.mapToUnitSquare (x, y);
        target.quadPoint (x, y);
        mapped[i] = KwStrokePoint (x, y);
    }

    // The first distance runs from the bottom edge to the top one, the second from the left edge
    // to the right one.
    const float newH = KwSegment (mapped[1], mapped[3]).distanceToSegment (KwSegment (mapped[0], mapped[2]));
    const float newW = KwSegment (mapped[0], mapped[1]).distanceToSegment (KwSegment (mapped[2], mapped[3]));
    scale = KwStrokePoint (newW, newH);
    center = midpoint (mapped[0], mapped[3]);

    const auto top = midpoint (mapped[0], mapped[2]);
    const auto left = midpoint (mapped[0], mapped[1]);
    // The angle comes from the line between an edge's middle and the centre, taken along the
    // longer side because rounding disturbs a longer line less. An upright placement gives 0
    // either way: top to centre is atan2(0, positive), while left to centre is pi / 2 before
    // halfPi is taken off.
    orientation = newH < newW ? std::atan2 (static_cast<double> (center.x - left.x), static_cast<double> (center.y - left.y)) - halfPi
                              : std::atan2 (static_cast<double> (center.x - top.x), static_cast<double> (center.y - top.y));
    updateCorners();
}
