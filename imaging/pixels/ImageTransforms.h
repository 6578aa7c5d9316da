#pragma once

#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

/** Pixel moves that keep every value as it is: rectangle copies, mask mirrors and the quarter
    turns that put a picture upright from its Exif orientation.
*/

/** Copies a rectangle of source's pixels, unchanged, into self.

    The rectangle is inclusive (columns int(left) while <= right, rows likewise) and lands with its
    top-left corner at (int(destX), int(destY)). The copied area is clipped to self, to the source
    picture and to the destination point, so nothing outside either buffer is read or written.
    Source and self may be the same picture (overlapping moves are handled).

    @param self        the picture that receives the pixels
    @param source      the picture the pixels come from
    @param sourceRect  the inclusive source rectangle
    @param destX       destination column of the rectangle's left edge (truncated)
    @param destY       destination row of the rectangle's top edge (truncated)
*/
void copyRectFrom (KwImageRgbaBytes& self, const KwImageRgbaBytes& source, const KwFloatRect& sourceRect, float destX, float destY) noexcept;

/** The mask form of copyRectFrom: the same clipping rules, one byte a pixel. */
void copyRectFrom (KwImageAlphaByte& self, const KwImageAlphaByte& source, const KwFloatRect& sourceRect, float destX, float destY) noexcept;

/** Copies source's bytes into self: the whole buffer for equal sizes, otherwise the top-left area
    both masks have (the rest of self is left as it was).
*/
void copyPixelsFrom (KwImageAlphaByte& self, const KwImageAlphaByte& source) noexcept;

/** Mirrors a mask in place.
    @param horizontal  true reverses every row (left to right); false swaps the rows top to bottom.
                       An odd middle column or row stays where it is.
*/
void flip (KwImageAlphaByte& self, bool horizontal) noexcept;

/** A new W x H picture with source pixel (x, y) at (W - 1 - x, H - 1 - y).
    @returns a new picture, or a null handle for an empty source or when
             memory runs out. The source is not changed.
*/
KwRef<KwImageRgbaBytes> rotated180 (const KwImageRgbaBytes& self);

/** A new H x W picture with source pixel (x, y) at (y, W - 1 - x): a quarter turn anticlockwise.
    @returns a new picture, or a null handle for an empty source or when
             memory runs out.
*/
KwRef<KwImageRgbaBytes> rotated90Anticlockwise (const KwImageRgbaBytes& self);

/** A new H x W picture with source pixel (x, y) at (H - 1 - y, x): a quarter turn clockwise.
    @returns a new picture, or a null handle for an empty source or when
             memory runs out.
*/
KwRef<KwImageRgbaBytes> rotated90Clockwise (const KwImageRgbaBytes& self);
