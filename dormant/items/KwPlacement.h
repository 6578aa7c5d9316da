#pragma once

#include "dormant/items/KwTransform.h"
#include "imaging/pixels/KwFloatRect.h"
#include "imaging/stored/KwPropertySet.h"

#include <juce_core/juce_core.h>

/** A placed rectangle (a placed picture, a speech bubble, a placement tool's frame): a
    KwTransform that can be selected, edited by handles, carried between reference quads,
    rescaled to another picture size and stored.

    Stored form (a child set under the caller's key, see DataItemStorage), keys in this order:
    "origImageSize.x", "origImageSize.y", "transform.center.x", "transform.center.y",
    "transform.scale.x", "transform.scale.y", "transform.orientation" (doubles; the orientation
    rounded to single precision), "isSelected" (int).
*/
class KwPlacement : public KwTransform
{
public:
    /** A 100 x 100 placement at the origin, not selected, corners computed. */
    KwPlacement() noexcept;

    /** A placement of the given centre, size and orientation, not selected, corners computed. */
    KwPlacement (const KwStrokePoint& center, const KwStrokePoint& size, double orientation) noexcept;

    //==============================================================================
    /** Carries the placement from the source quad into the target quad: the size scales by
        target size / source size (a source side of 0 keeps that side), the centre goes through
        the source's unit square to the bilinear point of the target quad, the orientation
        turns by target - source; then updateCorners().
    */
    virtual void remapBetween (KwTransform target, KwTransform source) noexcept;

    /** Stores the placement under key of parent. With mode 1 the centre and size are stored
        relative to a 1000 x 1000 reference canvas (stretched from imageSize); with any other mode
        in picture pixels. "origImageSize" is imageSize.

        @param imageSize  the current picture's width and height
    */
    virtual void saveToSet (KwPropertySet& parent, const juce::String& key, const KwStrokePoint& imageSize, int mode) const;

    /** Reads the placement stored under key (a missing or unparsable value reads as an empty set,
        every key 0). With mode 1, or a stored picture size that is not positive, the centre and
        size are rescaled from 1000 x 1000 to imageSize with the mode; otherwise they are fitted
        into imageSize and centred. Values that are not finite read as 0, the size is at least
        1 x 1, and the corners are computed.
    */
    virtual void loadFromSet (const KwPropertySet& parent, const juce::String& key, const KwStrokePoint& imageSize, int mode);

    //==============================================================================
    /** Moves one of eight handles to a picture point, measured along the placement's own axes:
        0-3 the corners corner0..corner3 (the opposite corner stays), 4 top, 5 bottom, 6 left, 7
        right edge (the opposite edge stays); sizes never go below minimumSize.

        With keepShape set, a corner keeps the width-to-height ratio from before the call (the
        larger proposed side wins; no ratio is kept when it is 0 or not finite), and an edge
        resizes about the centre (the dragged side becomes 2 x its new value - its old value).
        Any other handle changes nothing. Only the size and centre change: call updateCorners().
    */
    void resizeFromHandle (int handle, const KwStrokePoint& point, bool keepShape, const KwStrokePoint& minimumSize) noexcept;

    /** True when the quad and the rectangle (inclusive edges) overlap: a corner inside the
        rectangle, all four rectangle corners inside the quad, or any crossing of their edges.
    */
    bool overlapsRect (const KwFloatRect& rect) const noexcept;

    /** Re-fits the placement from the source reference quad into the target one: each corner is
        carried through the source's unit square into the target quad; the new size is the
        distances between the mapped opposite edges, the centre the middle of the mapped
        diagonal, the orientation measured along the longer side; then updateCorners().
    */
    void refitBetween (KwTransform target, KwTransform source) noexcept;

    //==============================================================================
    bool isSelected = false;
};
