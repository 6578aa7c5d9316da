/*
 * Moves the pixels of RGBA pictures and one-byte masks without altering their values. The
 * rectangle copies wrap both images in a plain View and meet in copyRect, which clips in 64-bit
 * integers and then copies whole runs of a row. The three rotations give remap a rule naming the
 * source pixel of each destination pixel, and it fills a new picture from that rule. Work on
 * independent rows goes through ParallelRows, while moves inside one buffer run row by row in a
 * chosen order.
 */
#include "imaging/pixels/ImageTransforms.h"

#include "imaging/pixels/KwSmartPtr.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/RectCoords.h"

#include <algorithm>
#include <cstring>

namespace
{
    /** A plain view of a picture's bytes. */
    struct View
    {
        std::uint8_t* data;
        int width, height, bytesPerPixel;

        // Each factor is widened before the multiplication, so a large picture cannot overflow
        // int. The row is not checked: callers must clip y first.
        std::uint8_t* row (int y) const noexcept
        {
            return data + static_cast<std::size_t> (y) * static_cast<std::size_t> (width) * static_cast<std::size_t> (bytesPerPixel);
        }
    };

    // Shared body of both copyRectFrom forms. The views must have the same bytesPerPixel, since
    // the destination's value is used for both sides.
    void copyRect (const View& dst, const View& src, const KwFloatRect& rect, float destX, float destY) noexcept
    {
        if (dst.data == nullptr || src.data == nullptr || ! RectCoords::isFinite (rect) || ! std::isfinite (destX) || ! std::isfinite (destY))
            return;

        const int sx0 = RectCoords::truncToInt (rect.left);
        const int sy0 = RectCoords::truncToInt (rect.top);
        // The last column is the largest whole number not above right. Flooring matters below
        // zero: a right edge of -0.5 ends at column -1, where truncation would let column 0 in.
        const int sx1 = RectCoords::floorToInt (rect.right);
        const int sy1 = RectCoords::floorToInt (rect.bottom);
        const int dx = RectCoords::truncToInt (destX);
        const int dy = RectCoords::truncToInt (destY);

        // 64-bit: the offsets of far-away rectangles must not overflow.
        const std::int64_t ox = std::int64_t (dx) - sx0;
        const std::int64_t oy = std::int64_t (dy) - sy0;

        // Destination columns are source columns plus ox, so one range holds every limit. With
        // left 2, right 5 and destX -1, ox is -3: x0 is max(-1, 0, -3) = 0 and x1 is at most 5 - 3
        // = 2, so source columns 3 to 5 land on 0 to 2. A negative left makes ox the largest term,
        // which skips the columns before the source's first.
        const std::int64_t x0 = std::max<std::int64_t> ({ std::int64_t (dx), 0, ox });
        const std::int64_t y0 = std::max<std::int64_t> ({ std::int64_t (dy), 0, oy });
        const std::int64_t x1 = std::min<std::int64_t> ({ sx1 + ox, std::int64_t (dst.width) - 1, ox + src.width - 1 });
        const std::int64_t y1 = std::min<std::int64_t> ({ sy1 + oy, std::int64_t (dst.height) - 1, oy + src.height - 1 });

        // Covers the empty rectangle and areas clipped away entirely. It must come before
        // rowBytes, where a negative width would turn into a huge unsigned size.
        if (x1 < x0 || y1 < y0)
            return;

        const int bpp = dst.bytesPerPixel;
        const std::size_t rowBytes = static_cast<std::size_t> (x1 - x0 + 1) * static_cast<std::size_t> (bpp);
        const bool sameBuffer = dst.data == src.data;

        if (! sameBuffer)
        {
            // Two pictures: the rows are independent, and a full-size copy is mostly first
            // touches of fresh pages, so bands share them out.
            const int rows = static_cast<int> (y1 - y0 + 1);

            ParallelRows::run (rows, [&] (int, int r0, int r1)
            {
                for (int r = r0; r < r1; ++r)
                {
                    const std::int64_t y = y0 + r;
                    std::memcpy (dst.row (static_cast<int> (y)) + static_cast<std::size_t> (x0) * static_cast<std::size_t> (bpp),
                                 src.row (static_cast<int> (y - oy)) + static_cast<std::size_t> (x0 - ox) * static_cast<std::size_t> (bpp),
                                 rowBytes);
                }
            }, rows >= 64 ? 0 : 1);
            return;
        }

        if (dst.width == src.width && dst.height == src.height && ox == 0 && oy == 0)
            return;   // the picture onto itself

        // Within one buffer, a move downwards must copy the bottom rows first.
        const bool upwards = oy > 0;

        for (std::int64_t i = 0; i <= y1 - y0; ++i)
        {
            // Each destination row is written only after its old content has been read as a
            // source. Moving rows 0 to 2 down by one writes row 3, then 2, then 1; the other order
            // would spread row 0 over all of them.
            const std::int64_t y = upwards ? y1 - i : y0 + i;
            std::uint8_t* d = dst.row (static_cast<int> (y)) + static_cast<std::size_t> (x0) * static_cast<std::size_t> (bpp);
            const std::uint8_t* s = src.row (static_cast<int> (y - oy)) + static_cast<std::size_t> (x0 - ox) * static_cast<std::size_t> (bpp);

            // With a purely sideways move the two runs lie in the same row and may overlap, which
            // memcpy does not allow.
            std::memmove (d, s, rowBytes);
        }
    }

    // The cast lets one View type serve as source and destination. copyRect writes only through
    // its destination view, so a const source stays unchanged.
    View viewOf (const KwImageRgbaBytes& image) noexcept
    {
        return { const_cast<std::uint8_t*> (image.getPixels()), image.getWidth(), image.getHeight(), 4 };
    }

    View viewOf (const KwImageAlphaByte& mask) noexcept
    {
        return { const_cast<std::uint8_t*> (mask.getData()), mask.getWidth(), mask.getHeight(), 1 };
    }

    /** Rows at or below this count run on the calling thread; a band hand-off costs more. */
    constexpr int minRowsForBands = 64;

    // The result is the band argument for ParallelRows::run: 63 rows give 1, 64 rows give 0.
    int bandsFor (int rows) noexcept { return rows >= minRowsForBands ? 0 : 1; }

    /** A new picture of the given size whose pixel (x, y) is the source pixel (mapX, mapY) given
        by sourceOf (x, y, sx, sy).
    */
    template <typename SourceOf>
    KwRef<KwImageRgbaBytes> remap (const KwImageRgbaBytes& source, int width, int height, SourceOf sourceOf)
    {
        if (! source.isValid())
            return nullptr;

        auto result = KwImageRgbaBytes::create (width, height);

        if (result == nullptr)
            return nullptr;

        // Bands share no destination row and the source is only read, so they need no locking.
        ParallelRows::run (height, [&] (int, int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
            {
                auto* __restrict d = result->getRowPointer (y);

                for (int x = 0; x < width; ++x)
                {
                    // sourceOf must set both values to a position inside the source, because
                    // nothing checks them before the read.
                    int sx, sy;
                    sourceOf (x, y, sx, sy);
                    std::memcpy (d + x * 4, source.getRowPointer (sy) + sx * 4, 4);
                }
            }
        }, bandsFor (height));

        return result;
    }
}

void copyRectFrom (KwImageRgbaBytes& self, const KwImageRgbaBytes& source, const KwFloatRect& sourceRect, float destX, float destY) noexcept
{
    copyRect (viewOf (self), viewOf (source), sourceRect, destX, destY);
}

void copyRectFrom (KwImageAlphaByte& self, const KwImageAlphaByte& source, const KwFloatRect& sourceRect, float destX, float destY) noexcept
{
    copyRect (viewOf (self), viewOf (source), sourceRect, destX, destY);
}

void copyPixelsFrom (KwImageAlphaByte& self, const KwImageAlphaByte& source) noexcept
{
    // The identity check also keeps memcpy from being called with the same buffer on both sides.
    if (! self.isValid() || ! source.isValid() || &self == &source)
        return;

    if (self.getWidth() == source.getWidth() && self.getHeight() == source.getHeight())
    {
        std::memcpy (self.getData(), source.getData(), self.getByteCount());
        return;
    }

    // Sizes differ, so each mask has its own stride and rows are copied one at a time. A 10 x 4
    // source into a 6 x 8 mask copies 6 bytes in each of the first 4 rows.
    const int w = std::min (self.getWidth(), source.getWidth());
    const int h = std::min (self.getHeight(), source.getHeight());

    for (int y = 0; y < h; ++y)
        std::memcpy (self.getRowPointer (y), source.getRowPointer (y), static_cast<std::size_t> (w));
}

void flip (KwImageAlphaByte& self, bool horizontal) noexcept
{
    if (! self.isValid())
        return;

    const int width = self.getWidth();
    const int height = self.getHeight();

    if (horizontal)
    {
        ParallelRows::run (height, [&] (int, int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
            {
                std::uint8_t* row = self.getRowPointer (y);
                std::reverse (row, row + width);
            }
        }, bandsFor (height));
        return;
    }

    // The two indices close in from both ends, so each pair is swapped once. With 5 rows, 0 swaps
    // with 4 and 1 with 3; running over the full height would undo the mirror.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges (self.getRowPointer (top), self.getRowPointer (top) + width, self.getRowPointer (bottom));
}

KwRef<KwImageRgbaBytes> rotated180 (const KwImageRgbaBytes& self)
{
    const int w = self.getWidth(), h = self.getHeight();
    return remap (self, w, h, [w, h] (int x, int y, int& sx, int& sy) { sx = w - 1 - x; sy = h - 1 - y; });
}

KwRef<KwImageRgbaBytes> rotated90Anticlockwise (const KwImageRgbaBytes& self)
{
    // Source (x, y) lands at (y, W - 1 - x), so destination (u, v) comes from (W - 1 - v, u).
    const int w = self.getWidth(), h = self.getHeight();
    // The result's width is h and its height w, so v stays below w and u below h, keeping the
    // source position in range. For a 4 x 3 source, destination (0, 0) takes (3, 0), the top right
    // corner.
    return remap (self, h, w, [w] (int u, int v, int& sx, int& sy) { sx = w - 1 - v; sy = u; });
}

KwRef<KwImageRgbaBytes> rotated90Clockwise (const KwImageRgbaBytes& self)
{
    // Source (x, y) lands at (H - 1 - y, x), so destination (u, v) comes from (v, H - 1 - u).
    const int w = self.getWidth(), h = self.getHeight();
    // For a 4 x 3 source the result is 3 x 4 and destination (0, 0) takes (0, 2), the bottom left
    // corner.
    return remap (self, h, w, [h] (int u, int v, int& sx, int& sy) { sx = v; sy = h - 1 - u; });
}
