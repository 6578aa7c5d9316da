/*
 * Pixel work on one-byte masks. The constructors and setFromRgba obtain a zeroed buffer and, where
 * a source picture is given, fill it; the other methods rewrite that buffer in place and leave an
 * empty mask alone. Operations on two masks go through forRowsSharedWith, so they touch only the
 * area both cover. A refused size leaves the mask empty, which isValid() reports.
 */
#include "imaging/pixels/KwImageAlphaByte.h"

#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelLimits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
    /** Fills mask rows with the grey (r + g + b) / 3 of the same rows of an RGBA picture. */
    void greyFromRgba (const KwImageRgbaBytes& rgba, KwImageAlphaByte& mask)
    {
        const int w = std::min (rgba.getWidth(), mask.getWidth());
        const int h = std::min (rgba.getHeight(), mask.getHeight());

        ParallelRows::run (h, [&] (int, int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
            {
                // Byte 0 of each source pixel is alpha, so the sum takes bytes 1 to 3. It is at
                // most 765, which gives 255 and fits the byte; (10, 20, 25) gives 55 / 3 = 18.
                const std::uint8_t* __restrict src = rgba.getRowPointer (y);
                std::uint8_t* __restrict dst = mask.getRowPointer (y);

                for (int x = 0; x < w; ++x)
                    dst[x] = static_cast<std::uint8_t> ((src[x * 4 + 1] + src[x * 4 + 2] + src[x * 4 + 3]) / 3);
            }
        }, KwImageAlphaByte::bandsForRows (h));
    }
}

KwImageAlphaByte::KwImageAlphaByte (int w, int h)
{
    reallocate (w, h);
}

KwImageAlphaByte::KwImageAlphaByte (const KwImageAlphaByte& other)
    : KwPixelBuffer (other)
{
    // The base copy starts empty, so the buffer must exist before the copy; equal sizes make
    // getByteCount() right for both.
    if (other.isValid() && reallocate (other.width, other.height))
        std::memcpy (pixels, other.pixels, getByteCount());
}

KwImageAlphaByte::KwImageAlphaByte (const KwImageRgbaBytes& rgba)
{
    setFromRgba (rgba);
}

//==============================================================================
void KwImageAlphaByte::fill (std::uint8_t value) noexcept
{
    if (isValid())
        std::memset (pixels, value, getByteCount());
}

void KwImageAlphaByte::fillRect (const KwFloatRect& rect, std::uint8_t value) noexcept
{
    if (! isValid())
        return;

    // The caller keeps the rectangle inside; the bounds only stop a stray one from writing outside.
    const int x0 = std::max (static_cast<int> (rect.left), 0);
    const int x1 = std::min (static_cast<int> (rect.right), width - 1);
    const int y0 = std::max (static_cast<int> (rect.top), 0);
    const int y1 = std::min (static_cast<int> (rect.bottom), height - 1);

    // A negative width would turn into a huge size_t in memset. Crossed rows need no such test, as
    // the loop then never runs.
    if (x1 < x0)
        return;

    // Both ends are inclusive: left 2.7 and right 5.2 truncate to columns 2 to 5, hence 5 - 2 + 1
    // = 4 bytes.
    for (int y = y0; y <= y1; ++y)
        std::memset (getRowPointer (y) + x0, value, static_cast<std::size_t> (x1 - x0 + 1));
}

void KwImageAlphaByte::invert() noexcept
{
    std::uint8_t* __restrict p = pixels;
    // An empty mask has a byte count of 0, so the loop needs no validity test.
    const std::size_t n = getByteCount();

    for (std::size_t i = 0; i < n; ++i)
        p[i] = static_cast<std::uint8_t> (255 - p[i]);
}

void KwImageAlphaByte::unionWith (const KwImageAlphaByte& other) noexcept
{
    if (! isValid() || ! other.isValid())
        return;

    jassert (other.width >= width && other.height >= height);

    forRowsSharedWith (other, [] (std::uint8_t* __restrict v, const std::uint8_t* __restrict o, int columns)
    {
        // The sum cannot pass 255: v = 100 and o = 128 give 100 + 19840 / 255 = 177, and o = 255
        // gives exactly 255.
        for (int x = 0; x < columns; ++x)
            v[x] = static_cast<std::uint8_t> (v[x] + (255 - v[x]) * o[x] / 255);
    });
}

void KwImageAlphaByte::blendWith (const KwImageAlphaByte& other, float amount) noexcept
{
    if (! isValid() || ! other.isValid())
        return;

    // Weights are in 256ths, so amount 1 gives 256 and reproduces o exactly. Adding 127 rounds to
    // nearest with halves going down: v = 100, o = 201, d = 128 gives 150. The clamp matters for
    // amounts outside 0 to 1.
    const int d = static_cast<int> (amount * 256.0f);

    forRowsSharedWith (other, [d] (std::uint8_t* __restrict v, const std::uint8_t* __restrict o, int columns)
    {
        for (int x = 0; x < columns; ++x)
            v[x] = static_cast<std::uint8_t> (PixelColour::clampByte ((o[x] * d + v[x] * (256 - d) + 127) >> 8));
    });
}

void KwImageAlphaByte::scaleNonZero (float factor) noexcept
{
    if (! isValid())
        return;

    // The result depends on the byte alone: one table of the 256 results, 0 kept as 0.
    std::uint8_t table[256];
    table[0] = 0;

    for (int v = 1; v < 256; ++v)
        table[v] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (static_cast<float> (v) * factor));

    const std::size_t columns = static_cast<std::size_t> (width);

    // The table is complete before the bands start and is only read by them, so they can share it.
    ParallelRows::run (height, [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* __restrict p = getRowPointer (y);

            for (std::size_t x = 0; x < columns; ++x)
                p[x] = table[p[x]];
        }
    }, bandsForRows (height));
}

bool KwImageAlphaByte::setFromRgba (const KwImageRgbaBytes& rgba)
{
    // Freeing first is what leaves the mask empty on failure; reallocate alone would keep the old
    // pixels.
    freeBuffer();

    if (! rgba.isValid() || ! reallocate (rgba.getWidth(), rgba.getHeight()))
        return false;

    greyFromRgba (rgba, *this);
    return true;
}
