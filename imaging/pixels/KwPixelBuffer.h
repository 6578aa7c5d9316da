#pragma once

#include "imaging/pixels/KwSmartPtr.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelLimits.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

/** The buffer that the RGBA picture and the mask share: width x height pixels of
    BytesPerPixel bytes, rows top to bottom with no padding between them, shared by reference
    count (KwSmartPtr).

    Every buffer is allocated zeroed through PixelLimits: a size that is not accepted or an
    allocation that fails leaves the picture as it was, or empty (no buffer, width and height
    0) when it is being constructed.

    @tparam Picture        the picture class deriving from this one (create and createCopy
                           hand back handles of it)
    @tparam BytesPerPixel  4 for RGBA pictures, 1 for masks
*/
template <class Picture, int BytesPerPixel>
class KwPixelBuffer : public KwSmartPtr
{
public:
    static constexpr int bytesPerPixel = BytesPerPixel;

    //==============================================================================
    int getWidth() const noexcept  { return width; }
    int getHeight() const noexcept { return height; }

    /** True when the picture has a buffer (width and height > 0). */
    bool isValid() const noexcept  { return pixels != nullptr; }

    /** The buffer size in bytes (width x height x bytes a pixel). */
    std::size_t getByteCount() const noexcept { return static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * BytesPerPixel; }

    /** The first byte of row y (no bounds check). */
    std::uint8_t* getRowPointer (int y) noexcept             { return pixels + static_cast<std::size_t> (y) * rowBytes(); }
    const std::uint8_t* getRowPointer (int y) const noexcept { return pixels + static_cast<std::size_t> (y) * rowBytes(); }

    /** True when (x, y) lies inside the picture. */
    bool contains (int x, int y) const noexcept { return x >= 0 && y >= 0 && x < width && y < height; }

    /** Row bands for a pass over rows rows: the calling thread alone below 64 rows, where a
        band hand-off costs more than it saves (ParallelRows::run's band count).
    */
    static int bandsForRows (int rows) noexcept { return rows >= 64 ? 0 : 1; }

    //==============================================================================
    /** Replaces the buffer with a new width x height one, every byte 0.
        @returns false (and leaves the picture as it was) when the size is refused or memory runs out
    */
    bool reallocate (int newWidth, int newHeight)
    {
        std::size_t bytes = 0;
        auto* fresh = PixelLimits::allocateZeroed (newWidth, newHeight, BytesPerPixel, bytes);

        if (fresh == nullptr)
            return false;

        freeBuffer();
        pixels = fresh;
        width = newWidth;
        height = newHeight;
        return true;
    }

    /** Exchanges buffers and sizes with other; neither object's identity or count changes. */
    void swapPixels (Picture& other) noexcept
    {
        KwPixelBuffer& o = other;
        std::swap (pixels, o.pixels);
        std::swap (width, o.width);
        std::swap (height, o.height);
    }

    /** A new heap picture of width x height zero bytes, or a null handle when the size is
        refused or memory runs out (counted as a failed allocation).
    */
    static KwRef<Picture> create (int newWidth, int newHeight)
    {
        auto picture = KwRef<Picture>::adopt (new (std::nothrow) Picture (newWidth, newHeight));

        if (picture == nullptr)
            PixelLimits::noteFailedAllocation();

        if (picture != nullptr && ! picture->isValid())
            return {};

        return picture;
    }

    /** A new heap copy, or a null handle when memory runs out (counted as a failed allocation). */
    KwRef<Picture> createCopy() const
    {
        auto picture = KwRef<Picture>::adopt (new (std::nothrow) Picture (static_cast<const Picture&> (*this)));

        if (picture == nullptr)
            PixelLimits::noteFailedAllocation();

        if (picture != nullptr && isValid() && ! picture->isValid())
            return {};

        return picture;
    }

protected:
    KwPixelBuffer() noexcept = default;

    /** A copy starts empty: the picture class copies the pixels its own way. */
    KwPixelBuffer (const KwPixelBuffer&) noexcept : KwSmartPtr() {}

    KwPixelBuffer& operator= (const KwPixelBuffer&) = delete;

    ~KwPixelBuffer() override { freeBuffer(); }

    /** Runs rowStep (row, otherRow, columns) over the rows and columns this picture and other
        have in common, in row bands; row and otherRow are the first bytes of row y of each.
    */
    template <class RowStep>
    void forRowsSharedWith (const Picture& other, RowStep&& rowStep) noexcept
    {
        const KwPixelBuffer& o = other;
        const int columns = std::min (width, o.width);
        const int rows = std::min (height, o.height);

        ParallelRows::run (rows, [&] (int, int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
                rowStep (getRowPointer (y), o.getRowPointer (y), columns);
        }, bandsForRows (rows));
    }

    /** Frees the buffer and leaves the picture empty. */
    void freeBuffer() noexcept
    {
        PixelLimits::freeBuffer (pixels, getByteCount());
        pixels = nullptr;
        width = height = 0;
    }

    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;

private:
    std::size_t rowBytes() const noexcept { return static_cast<std::size_t> (width) * BytesPerPixel; }
};
