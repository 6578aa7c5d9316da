#pragma once

#include "imaging/brushes/KwStrokePoint.h"
#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/RenderRandom.h"

#include <vector>

/** A soft, rotated "detail" ellipse: fully on inside the inner fraction of its radii, fading to
    off at its rim.

    Its local frame maps to the picture by a rotation through +orientation: a local offset (a, b)
    lies at center + (a cos A - b sin A, a sin A + b cos A) (no rotation when A is exactly 0).
    The derived values are recomputed by computeEllipseTerms before every use.
*/
class KwEllipse
{
public:
    KwEllipse() noexcept = default;

    /** An ellipse of the given centre, radii (x horizontal, y vertical), orientation and inner
        fraction, not selected, derived values computed.
    */
    KwEllipse (const KwStrokePoint& center, const KwStrokePoint& radii, double orientation, double innerFraction) noexcept;

    //==============================================================================
    /** Recomputes cos A, sin A, cos(-A), sin(-A), 1 / rx and 1 / ry. A radius below 0.001 in
        size (or not finite) counts as 0.001, so a radius stored as 0 never divides by zero.
    */
    void computeEllipseTerms() noexcept;

    /** The normalised elliptical distance of a point: 0 at the centre, 1 on the rim (uses the
        derived values as they are).
    */
    double ellipticalDistance (const KwStrokePoint& point) const noexcept;

    /** True when 1 - clamp((d - inner) / (1 - inner), 0, 1) > 0 for the elliptical distance d,
        that is when d < 1.
    */
    bool isInsideEllipse (const KwStrokePoint& point) const noexcept;

    /** Fills every pixel of mask: with d the elliptical distance of pixel (column j, row i)
        from the centre, v = clamp((d - inner) / (1 - inner), 0, 1) and w = (3 - 2v) v² (1 - w with
        invert), the byte is int((r - 0.5) x 3 + w x 255) limited to 0 .. 255 for a dither value
        r from 0 to 65535 / 65536. So without invert the mask is 0 or 1 inside the inner ellipse
        and 253 to 255 outside the rim.

        The inner fraction counts as at most 0.999 (NaN as 0). Row i draws its dither from
        random.stream(i), 16 bits a pixel, so the bytes do not depend on the band count; random
        is then advanced once, so the next call dithers differently. Runs in row bands.
    */
    void renderEllipseMask (KwImageAlphaByte& mask, bool invert, RenderRandom& random) noexcept;

    /** Stretches the centre and the radii from oldSize to newSize (rescalePoint mode 1). */
    void rescaleEllipse (const KwStrokePoint& newSize, const KwStrokePoint& oldSize) noexcept;

    /** The centre plus the local offset (0, -ry), (rx, 0), (0, ry) or (-rx, 0) for index 0 to 3
        (top, right, bottom, left); (0, 0) for any other index.
    */
    KwStrokePoint ellipseHandle (int index) const noexcept;

    /** The centre plus the local offset ((index odd) ? rx : -rx, (index < 2) ? -ry : ry). */
    KwStrokePoint ellipseCorner (int index) const noexcept;

    /** The whole-pixel box of the four corners (truncated): the smallest x and y starting from
        50000, the largest x and y starting from 0, minus 1.
    */
    KwFloatRect ellipseBoundingBox() const noexcept;

    //==============================================================================
    KwStrokePoint center;
    KwStrokePoint radii;          ///< x the horizontal radius, y the vertical one
    double orientation = 0.0;     ///< radians
    double innerFraction = 0.0;   ///< fraction of the radii inside which the ellipse is fully on
    bool selected = false;

    double cosA = 1.0, sinA = 0.0, cosNegA = 1.0, sinNegA = 0.0;
    double inverseRadiusX = 0.0, inverseRadiusY = 0.0;

private:
    /** The local offset (a, b) in picture coordinates around the centre. */
    KwStrokePoint localToPicture (double a, double b) const noexcept;
};

/** The mask of a list of ellipses, as an ellipse add-on builds it: nothing for an empty list;
    otherwise every ellipse, with its radii enlarged by 1.2 (the list itself is not changed), is
    drawn by renderEllipseMask: a single one straight into mask, several each into a mask of the
    same size that is merged into mask with KwImageAlphaByte::unionWith, in list order.

    @returns false when memory for the working mask runs out (mask is then as far as it got)
*/
bool renderEllipses (KwImageAlphaByte& mask, const std::vector<KwEllipse>& ellipses, bool invert, RenderRandom& random);
