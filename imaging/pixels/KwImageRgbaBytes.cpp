/*
 * Pixel work on four-byte alpha, red, green, blue pictures: fills, copies, mirroring, blending,
 * sampling and painting through a mask. Each method works directly on the buffer held by
 * KwPixelBuffer and, apart from sampling, changes it in place without resizing it. Many passes are
 * split into row bands, which works because a band writes only its own rows. Methods that take a
 * second picture or a mask limit themselves to the area both cover, and blends truncate to whole
 * bytes instead of rounding.
 */
#include "imaging/pixels/KwImageRgbaBytes.h"

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelLimits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

using PixelColour::load;
using PixelColour::store;

KwImageRgbaBytes::KwImageRgbaBytes (int w, int h)
{
    reallocate (w, h);
}

KwImageRgbaBytes::KwImageRgbaBytes (const KwImageRgbaBytes& other)
    : KwPixelBuffer (other)
{
    // The base copy constructor leaves this picture empty, so reallocate has to set the size
    // before copyPixelsFrom can take its equal-size path. If the allocation fails, the copy stays
    // empty.
    if (other.isValid() && reallocate (other.width, other.height))
        copyPixelsFrom (other);
}

KwFloatRect KwImageRgbaBytes::getFullRect() const noexcept
{
    // Right and bottom name the last column and row, so a 10 x 5 picture gives (0, 0, 9, 4). An
    // empty picture gives -1 for both.
    return { 0.0f, 0.0f, static_cast<float> (width - 1), static_cast<float> (height - 1) };
}

//==============================================================================
void KwImageRgbaBytes::fill (std::uint32_t colour) noexcept
{
    if (! isValid())
        return;

    ParallelRows::run (height, [this, colour] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* __restrict row = getRowPointer (y);

            for (int x = 0; x < width; ++x)
                store (row + x * 4, colour);
        }
    }, bandsForRows (height));
}

void KwImageRgbaBytes::clear() noexcept
{
    if (isValid())
        std::memset (pixels, 0, getByteCount());
}

void KwImageRgbaBytes::fillRect (KwFloatRect& rect, std::uint32_t colour) noexcept
{
    // The clip comes before the validity test, so the caller's rect is changed even when nothing
    // is painted.
    rect.clipTo (getFullRect());

    if (! isValid())
        return;

    const int x0 = static_cast<int> (rect.left), x1 = static_cast<int> (rect.right);
    const int y0 = static_cast<int> (rect.top),  y1 = static_cast<int> (rect.bottom);

    // The loops test the picture's bounds again, so writes stay inside whatever rect holds after
    // the clip. Both ends are inclusive.
    for (int y = std::max (0, y0); y <= y1 && y < height; ++y)
    {
        std::uint8_t* row = getRowPointer (y);

        for (int x = std::max (0, x0); x <= x1 && x < width; ++x)
            store (row + x * 4, colour);
    }
}

void KwImageRgbaBytes::copyPixelsFrom (const KwImageRgbaBytes& other) noexcept
{
    if (! isValid() || ! other.isValid())
        return;

    if (other.width == width && other.height == height)
    {
        // A full-size copy is mostly first touches of fresh pages: bands share them out.
        const std::size_t rowBytes = static_cast<std::size_t> (width) * 4;

        ParallelRows::run (height, [&] (int, int y0, int y1)
        {
            // Equal widths mean equal strides, and rows have no padding, so one memcpy can cover a
            // whole band.
            std::memcpy (getRowPointer (y0), other.getRowPointer (y0), rowBytes * static_cast<std::size_t> (y1 - y0));
        }, bandsForRows (height));
        return;
    }

    const int w = std::min (width, other.width);
    const int h = std::min (height, other.height);

    // Row strides may differ here, so each row is copied on its own. Pixels outside the shared
    // area keep their values.
    for (int y = 0; y < h; ++y)
        std::memcpy (getRowPointer (y), other.getRowPointer (y), static_cast<std::size_t> (w) * 4);
}

void KwImageRgbaBytes::setFromMask (const KwImageAlphaByte& mask) noexcept
{
    if (! isValid() || ! mask.isValid())
        return;

    const int w = std::min (width, mask.getWidth());
    const int h = std::min (height, mask.getHeight());

    ParallelRows::run (h, [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* __restrict row = getRowPointer (y);
            const std::uint8_t* __restrict m = mask.getRowPointer (y);

            for (int x = 0; x < w; ++x)
            {
                const int v = m[x];
                // Opaque grey with three equal channels: KwImageAlphaByte::setFromRgba turns it
                // back into the same byte, since 3v / 3 = v.
                store (row + x * 4, PixelColour::pack (255, v, v, v));
            }
        }
    }, bandsForRows (h));
}

void KwImageRgbaBytes::tintTowards (std::uint32_t colour, float amount) noexcept
{
    if (! isValid())
        return;

    ParallelRows::run (height, [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* __restrict row = getRowPointer (y);

            // Alpha moves towards the colour's alpha just as the other channels do. With amount
            // 0.25, a channel of 100 moves towards 200 as 50 + 75 = 125.
            for (int x = 0; x < width; ++x)
                store (row + x * 4, PixelColour::blendPixelTowards (load (row + x * 4), colour, amount));
        }
    }, bandsForRows (height));
}

void KwImageRgbaBytes::multiplyAlphaBy (const KwImageRgbaBytes& other) noexcept
{
    if (! isValid() || ! other.isValid())
        return;

    jassert (other.width >= width && other.height >= height);

    forRowsSharedWith (other, [] (std::uint8_t* __restrict row, const std::uint8_t* __restrict src, int columns)
    {
        // Only byte 0 of each pixel, the alpha, is written; the straight colour channels need no
        // rescaling. Alphas 128 and 200 give 100.39, stored as 100, while 255 in other keeps the
        // alpha unchanged.
        for (int x = 0; x < columns; ++x)
            row[x * 4] = static_cast<std::uint8_t> (static_cast<int> (static_cast<float> (src[x * 4]) / 255.0f * static_cast<float> (row[x * 4])));
    });
}

void KwImageRgbaBytes::flip (bool horizontal) noexcept
{
    if (! isValid())
        return;

    if (horizontal)
    {
        ParallelRows::run (height, [this] (int, int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
            {
                // Reversing whole 32-bit words moves each pixel as a unit; reversing bytes would
                // also reverse its channel order.
                auto* row = reinterpret_cast<std::uint32_t*> (getRowPointer (y));
                std::reverse (row, row + width);
            }
        }, bandsForRows (height));
        return;
    }

    const std::size_t rowBytes = static_cast<std::size_t> (width) * 4;

    // Rows are exchanged in pairs from the outside inwards. With height 5, rows 0 and 4 then 1 and
    // 3 swap, and row 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges (getRowPointer (top), getRowPointer (top) + rowBytes, getRowPointer (bottom));
}

std::uint32_t KwImageRgbaBytes::sampleBilinear (float x, float y) const noexcept
{
    if (! isValid())
        return 0;

    const float maxX = static_cast<float> (width - 1);
    const float maxY = static_cast<float> (height - 1);

    // NaN fails both comparisons and is sent to 0.
    x = x > 0.0f ? std::min (x, maxX) : 0.0f;
    y = y > 0.0f ? std::min (y, maxY) : 0.0f;

    // The second row and column repeat the first at the far edge, so no read goes past the buffer.
    // With width 10, x = 12.5 is clamped to 9, giving c0 = c1 = 9 and fx = 0.
    const int r0 = std::min (std::max (static_cast<int> (y), 0), height - 1);
    const int r1 = r0 < height - 1 ? r0 + 1 : r0;
    const int c0 = static_cast<int> (x);
    const int c1 = c0 < width - 1 ? c0 + 1 : c0;

    // The fractions weigh the right and lower neighbours: x = 3.25 uses columns 3 and 4 with fx =
    // 0.25, so bytes 100 and 200 blend to 125.
    const float fx = x - static_cast<float> (c0);
    const float fy = y - static_cast<float> (r0);

    // The three blendPixelTowards steps, four channels at a time: each channel is
    // int(colour x amount + pixel x (1 - amount)), which stays inside 0 .. 255 here.
    const std::uint8_t* upper = getRowPointer (r0);
    const std::uint8_t* lower = getRowPointer (r1);
    const float keepX = 1.0f - fx, keepY = 1.0f - fy;
    std::uint8_t top[4], bottom[4], result[4];

    for (int i = 0; i < 4; ++i)
    {
        top[i] = static_cast<std::uint8_t> (static_cast<int> (static_cast<float> (upper[c1 * 4 + i]) * fx + static_cast<float> (upper[c0 * 4 + i]) * keepX));
        bottom[i] = static_cast<std::uint8_t> (static_cast<int> (static_cast<float> (lower[c1 * 4 + i]) * fx + static_cast<float> (lower[c0 * 4 + i]) * keepX));
    }

    // This step starts from bytes already truncated, so the result can fall below a single exact
    // blend. Upper bytes 0, 1 and lower bytes 1, 2 with both fractions 0.5 give 0 and 1, then 0,
    // where the exact mean is 1.
    for (int i = 0; i < 4; ++i)
        result[i] = static_cast<std::uint8_t> (static_cast<int> (static_cast<float> (bottom[i]) * fy + static_cast<float> (top[i]) * keepY));

    return PixelColour::load (result);
}

void KwImageRgbaBytes::paintColourThroughMask (std::uint32_t colour, const KwImageAlphaByte& mask, const KwFloatRect* rect) noexcept
{
    if (! isValid() || ! mask.isValid())
        return;

    int x0 = 0, y0 = 0, x1 = width - 1, y1 = height - 1;

    if (rect != nullptr)
    {
        x0 = static_cast<int> (rect->left);
        y0 = static_cast<int> (rect->top);
        x1 = static_cast<int> (rect->right);
        y1 = static_cast<int> (rect->bottom);
    }

    // The caller keeps the rectangle inside both pictures; these bounds only stop a stray one
    // from writing outside the buffers.
    x0 = std::max (x0, 0);
    y0 = std::max (y0, 0);
    // The inclusive end is the smallest of the rectangle, the picture and the mask. If it falls
    // before the start, the loops do nothing.
    x1 = std::min ({ x1, width - 1, mask.getWidth() - 1 });
    y1 = std::min ({ y1, height - 1, mask.getHeight() - 1 });

    const float colourAlpha = static_cast<float> (PixelColour::alpha (colour));
    // Alpha sits in the low byte of the packed colour. Clearing it lets the scaled alpha be
    // combined by OR for each pixel.
    const std::uint32_t rgb = colour & 0xffffff00u;

    for (int y = y0; y <= y1; ++y)
    {
        std::uint8_t* __restrict row = getRowPointer (y);
        const std::uint8_t* __restrict m = mask.getRowPointer (y);

        for (int x = x0; x <= x1; ++x)
        {
            // The scaled alpha is at most 255, so it cannot spill into the colour bits. Colour
            // alpha 200 through mask byte 64 gives 50.2, stored as 50.
            const auto a = static_cast<std::uint32_t> (static_cast<int> (colourAlpha / 255.0f * static_cast<float> (m[x])));
            store (row + x * 4, PixelColour::compositePixelOver (load (row + x * 4), rgb | a));
        }
    }
}
