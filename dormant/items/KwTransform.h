#pragma once

#include "dormant/items/KwSegment.h"
#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/pixels/KwFloatRect.h"

/** The geometry of a rotated rectangle laid over the picture: centre, size and orientation, the
    four corners and the terms of the mapping between the picture and the rectangle's unit square.

    A local offset (u, v) from the centre (u along the width, v along the height) lies at
    x = cx + u cos t + v sin t, y = cy - u sin t + v cos t for the orientation t (radians).
    The corners and terms are valid after updateCorners(). A plain value; it owns nothing.
*/
class KwTransform
{
public:
    /** Centre (0, 0), orientation 0, size 100 x 100, corners at (0, 0); corners and terms are not
        computed (call updateCorners).
    */
    KwTransform() noexcept = default;
    virtual ~KwTransform() = default;
    KwTransform (const KwTransform&) = default;
    KwTransform& operator= (const KwTransform&) = default;

    //==============================================================================
    /** Recomputes the corners from the centre, size and orientation (each corner takes the
        centre's extra values), then the quad terms (computeQuadTerms).
    */
    virtual void updateCorners() noexcept;

    /** Rescales the centre and the size record alike from oldSize to newSize with the mode of
        rescalePoint. Corners are left to the caller's updateCorners().
    */
    virtual void rescale (const KwStrokePoint& newSize, const KwStrokePoint& oldSize, int mode) noexcept;

    //==============================================================================
    /** Computes the quad terms from the four corners. With P0..P3 the corners and e = P2 - P0
        (length len, in double precision): origin P0, inverse length 1 / len, axis e / len; with
        s(Q) = ((Q - P0) . e) / len² and t(Q) = (ex (Qy - P0y) - ey (Qx - P0x)) / len² of P1 and
        P3: shear -s1, m = t3 / t1, perspective u (s3 - s1 m - 1) / m, perspective v m - 1,
        inverse height 1 / (len t1).

        A degenerate quad (no width, no height, or values that are not finite) gets finite
        terms: the factors that would divide by zero become 0.
    */
    void computeQuadTerms() noexcept;

    /** The same terms for a bare quad of four corners (no centre or size); the corner records
        are not changed.
    */
    void computeQuadTerms (const KwStrokePoint& p0, const KwStrokePoint& p1,
                           const KwStrokePoint& p2, const KwStrokePoint& p3) noexcept;

    /** Maps a picture point into the unit square in place: (0, 0) at corner0, (1, 0) at corner2,
        (0, 1) at corner1 (perspective-corrected).
    */
    void mapToUnitSquare (float& x, float& y) const noexcept;

    /** 1 inside the quad, falling to 0 over one picture pixel outside it. */
    float quadCoverage (float x, float y) const noexcept;

    /** True when quadCoverage is not 0. */
    bool containsPoint (const KwStrokePoint& point) const noexcept { return quadCoverage (point.x, point.y) != 0.0f; }

    /** The bilinear point of the quad at (u, v), written back into x and y. */
    void quadPoint (float& x, float& y) const noexcept;

    /** Corner 0 to 3 (corner0 for any other index). */
    const KwStrokePoint& cornerOf (int index) const noexcept;

    /** Edge 0 corner0-corner1, 1 corner1-corner3, 2 corner3-corner2, 3 corner2-corner0, with its
        working geometry zero.
    */
    KwSegment edgeSegment (int index) const noexcept;

    /** The whole-pixel box of the corners (truncated toward zero): the smallest x and y starting
        from 50000, the largest x and y starting from 0, minus 1.
    */
    KwFloatRect boundingBox() const noexcept;

    //==============================================================================
    KwStrokePoint center;
    double orientation = 0.0;
    KwStrokePoint scale { 100.0f, 100.0f };   ///< x the width, y the height, in picture pixels
    KwStrokePoint corner0, corner1, corner2, corner3;

    float mapShear = 0.0f, mapPerspectiveU = 0.0f, mapPerspectiveV = 0.0f;
    KwStrokePoint mapOrigin;
    float mapInverseLength = 0.0f;
    float mapAxisX = 0.0f, mapAxisY = 0.0f;
    float mapInverseHeight = 0.0f;

protected:
    /** centre + R(orientation)(u, v) with the centre's extra values. */
    KwStrokePoint localToPicture (double u, double v) const noexcept;
};
