#pragma once

#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/stored/KwPropertySet.h"

#include <juce_core/juce_core.h>

/** A line segment between two points: what the segment and crease tools draw, and the edge
    primitive of the placement geometry.

    Besides its ends it caches working geometry (updateGeometry): the direction, length, unit
    direction and inverse length. The cache is copied with the segment and never stored; a
    segment built from a placement's edge has it all zero.

    Stored form (a child set under the caller's key, see DataItemStorage): "mPt1.x", "mPt1.y",
    "mPt2.x", "mPt2.y" (doubles, default 0). Only x and y of the ends are stored; loading leaves
    the other point values and the cache alone.
*/
class KwSegment
{
public:
    KwSegment() noexcept = default;
    KwSegment (const KwStrokePoint& first, const KwStrokePoint& second) noexcept : mPt1 (first), mPt2 (second) {}

    //==============================================================================
    /** Recomputes the cache. An end coordinate equal to the other end's gets 0.01 added to
        mPt2 first (x and y separately), so the length is never 0; then dx, dy = mPt2 - mPt1 in
        double precision, length, unitX, unitY = (dx, dy) / length and inverseLength = 1 / length.
    */
    void updateGeometry() noexcept;

    /** The distance from p to the segment: to the nearest end when the projection falls outside
        it, else to the foot of the perpendicular; to mPt1 when the ends coincide exactly.
    */
    float distanceToPoint (const KwStrokePoint& p) const noexcept;

    /** Whether this segment and other cross (the integer test of Graphics Gems II on the ends
        truncated toward zero), with the crossing point rounded to whole pixels. Parallel and
        collinear segments do not cross; segments sharing only an end do.

        @param crossing  receives the crossing point (extra values 1, 0, 0, 0) when true
    */
    bool intersection (const KwSegment& other, KwStrokePoint& crossing) const noexcept;

    /** 0 when the segments cross, otherwise the smallest distance from an end of either to the
        other segment, capped at 65535.
    */
    float distanceToSegment (const KwSegment& other) const noexcept;

    //==============================================================================
    /** Stores the ends' x and y under key of parent. */
    void saveToSet (KwPropertySet& parent, const juce::String& key) const;

    /** Reads the ends' x and y stored under key; a missing or unparsable value leaves the segment
        as it was.
    */
    void loadFromSet (const KwPropertySet& parent, const juce::String& key);

    //==============================================================================
    KwStrokePoint mPt1, mPt2;

    double dx = 0.0, dy = 0.0, length = 0.0;
    double unitX = 0.0, unitY = 0.0, inverseLength = 0.0;
};
