/*
 * Blends RGBA pictures pixel by pixel: source-over onto a picture or a plain colour, source-over
 * and multiply through an alpha mask, and multiply and overlay of two pictures into a third. Each
 * picture-wide function checks validity and sizes first and returns false before writing a pixel,
 * then hands its rows to ParallelRows::run, whose callback handles rows y0 up to but not including
 * y1. The callbacks share only tables and settings fixed before the run, and rely on no row
 * belonging to two bands. Most pixel arithmetic comes from PixelColour and BlendPixels; masked
 * source-over is worked out here, on bytes ordered alpha first, then three colour channels.
 */
#include "imaging/pixels/Compositing.h"

#include "imaging/pixels/BlendPixels.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelColour.h"

#include <algorithm>
#include <new>
#include <vector>

using PixelColour::div255;
using PixelColour::load;
using PixelColour::store;

// The RGBA row pointers below carry no __restrict: callers pass the picture itself as a
// source (the watercolour render multiplies a picture by itself), so they may alias. Every
// pixel is read whole before it is written.

namespace
{
    /** Rows below this count run on the calling thread; a band hand-off costs more. */
    constexpr int minRowsForBands = 64;

    int bandsFor (int rows) noexcept { return rows >= minRowsForBands ? 0 : 1; }

    bool sameSize (const KwImageRgbaBytes& a, const KwImageRgbaBytes& b) noexcept
    {
        return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight();
    }

    bool sameSize (const KwImageRgbaBytes& a, const KwImageAlphaByte& m) noexcept
    {
        return a.getWidth() == m.getWidth() && a.getHeight() == m.getHeight();
    }

    // A lower bound rather than equality: the blends into a third picture accept a larger self and
    // write only its top-left width x height pixels.
    bool atLeast (const KwImageRgbaBytes& a, int width, int height) noexcept
    {
        return a.getWidth() >= width && a.getHeight() >= height;
    }
}

//==============================================================================
bool compositeOver (KwImageRgbaBytes& self, const KwImageRgbaBytes& source) noexcept
{
    if (! self.isValid() || ! source.isValid() || ! sameSize (self, source))
        return false;

    const int width = self.getWidth();

    ParallelRows::run (self.getHeight(), [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* dst = self.getRowPointer (y);
            const std::uint8_t* src = source.getRowPointer (y);

            // The backdrop is the first argument and the pixel laid over it the second; swapping
            // them would put self on top of source.
            for (int x = 0; x < width; ++x)
                store (dst + x * 4, PixelColour::compositePixelOver (load (dst + x * 4), load (src + x * 4)));
        }
    }, bandsFor (self.getHeight()));

    return true;
}

bool compositeOntoColour (KwImageRgbaBytes& self, std::uint32_t colour) noexcept
{
    if (! self.isValid())
        return false;

    const int width = self.getWidth();

    // The pixel drawn over the colour: alpha 0 gives the colour and alpha 255 the pixel, as the
    // source-over rule does on its own.
    ParallelRows::run (self.getHeight(), [&] (int, int y0, int y1)
    {
        // The same row is both input and output, which works because each pixel is loaded whole
        // before its result is stored.
        for (int y = y0; y < y1; ++y)
            compositeRowOntoColour (self.getRowPointer (y), self.getRowPointer (y), width, colour);
    }, bandsFor (self.getHeight()));

    return true;
}

// Checks nothing itself: both rows must hold at least width pixels of 4 bytes. src and dest may be
// the same row, as compositeOntoColour passes them.
void compositeRowOntoColour (const std::uint8_t* src, std::uint8_t* dest, int width, std::uint32_t colour) noexcept
{
    for (int x = 0; x < width; ++x)
        store (dest + x * 4, PixelColour::compositePixelOver (colour, load (src + x * 4)));
}

//==============================================================================
bool compositeThroughMask (KwImageRgbaBytes& self, const KwImageRgbaBytes& source, const KwImageAlphaByte& mask,
                           const KwFloatRect* rect) noexcept
{
    if (! self.isValid() || ! source.isValid() || ! mask.isValid() || ! sameSize (self, source) || ! sameSize (self, mask))
        return false;

    // Both ends are inclusive, so a region covers x1 - x0 + 1 columns and y1 - y0 + 1 rows;
    // without a rect it is the whole picture.
    int x0 = 0, y0 = 0, x1 = self.getWidth() - 1, y1 = self.getHeight() - 1;

    if (rect != nullptr)
    {
        // Truncated and inclusive, then kept inside the pictures. The float is limited before
        // truncation so that no edge overflows an int; a NaN edge or an inverted rectangle
        // touches nothing.
        auto edge = [] (float v, int hi) { return static_cast<int> (std::min (std::max (v, -1.0f), static_cast<float> (hi) + 1.0f)); };

        // Written as negated <= tests because a comparison with NaN is false, so a NaN edge lands
        // here too. An empty region counts as success, not failure.
        if (! (rect->left <= rect->right) || ! (rect->top <= rect->bottom))
            return true;

        // With 100 columns (x1 = 99), a left of -5.5 is limited to -1 and becomes 0, and a right
        // of 250 is limited to 100 and becomes 99. The limits reach one past each side so that a
        // rectangle wholly outside stays empty: a left of 120 gives x0 = 100, above x1.
        x0 = std::max (0, edge (rect->left, x1));
        y0 = std::max (0, edge (rect->top, y1));
        x1 = std::min (x1, edge (rect->right, x1));
        y1 = std::min (y1, edge (rect->bottom, y1));

        if (x0 > x1 || y0 > y1)
            return true;
    }

    // The run counts rows from 0 within the region, so firstRow has to be added back to reach
    // picture rows.
    const int firstRow = y0, firstColumn = x0, lastColumn = x1;

    ParallelRows::run (y1 - y0 + 1, [&] (int, int b0, int b1)
    {
        for (int y = firstRow + b0; y < firstRow + b1; ++y)
        {
            std::uint8_t* dst = self.getRowPointer (y);
            const std::uint8_t* src = source.getRowPointer (y);
            const std::uint8_t* __restrict m = mask.getRowPointer (y);

            for (int x = firstColumn; x <= lastColumn; ++x)
            {
                // Effective coverage 0..255: mask times source alpha, truncated. A mask of 128
                // over an opaque pixel gives 128; a mask of 10 with alpha 20 gives 200 / 255 = 0.
                const int c = m[x] * src[x * 4] / 255;

                // Leaves the destination bytes exactly as they are, and also guards the divisions
                // by e below: e would be 0 with no coverage over a transparent destination, while
                // c of 1 or more keeps e at 1 or more.
                if (c == 0)
                    continue;

                std::uint8_t* d = dst + x * 4;
                const std::uint8_t* s = src + x * 4;
                const int da = d[0];
                // e is the resulting alpha, unrounded, and keep the destination's share of it.
                // With da = 128 and c = 128, e = 128 + 16256 / 255 = 191.75 and keep = 63.75; a
                // source channel of 200 over 100 then gives (25600 + 6375) / 191.75 = 166.75,
                // stored as 167.
                const double e = static_cast<double> (da) + static_cast<double> (c * (255 - da)) / 255.0;
                const double keep = e - static_cast<double> (c);

                const int r = static_cast<int> ((static_cast<double> (c * s[1]) + d[1] * keep) / e + 0.5);
                const int g = static_cast<int> ((static_cast<double> (c * s[2]) + d[2] * keep) / e + 0.5);
                const int b = static_cast<int> ((static_cast<double> (c * s[3]) + d[3] * keep) / e + 0.5);

                // Alpha is truncated (191.75 becomes 191) whereas the colours are rounded by the +
                // 0.5.
                d[0] = static_cast<std::uint8_t> (static_cast<int> (e));
                d[1] = static_cast<std::uint8_t> (PixelColour::clampByte (r));
                d[2] = static_cast<std::uint8_t> (PixelColour::clampByte (g));
                d[3] = static_cast<std::uint8_t> (PixelColour::clampByte (b));
            }
        }
    }, bandsFor (y1 - y0 + 1));

    return true;
}

//==============================================================================
bool multiplyThroughMask (KwImageRgbaBytes& self, const KwImageRgbaBytes& source, const KwImageAlphaByte& mask,
                          float strength) noexcept
{
    if (! self.isValid() || ! source.isValid() || ! mask.isValid() || ! sameSize (self, source) || ! sameSize (self, mask))
        return false;

    // f = 1 - t / 255 x strength depends only on t: one table per call, same floats as per pixel.
    const BlendPixels::MaskMultiplyTable table (strength);
    const int width = self.getWidth();

    ParallelRows::run (self.getHeight(), [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* dst = self.getRowPointer (y);
            const std::uint8_t* src = source.getRowPointer (y);
            const std::uint8_t* __restrict m = mask.getRowPointer (y);

            for (int x = 0; x < width; ++x)
                BlendPixels::multiplyThroughMask (dst + x * 4, src + x * 4, m[x], table);
        }
    }, bandsFor (self.getHeight()));

    return true;
}

//==============================================================================
bool multiplyBlend (KwImageRgbaBytes& self, const KwImageRgbaBytes& bottom, const KwImageRgbaBytes& top) noexcept
{
    if (! self.isValid() || ! bottom.isValid() || ! top.isValid())
        return false;

    // The bottom picture sets the area; self and top may be larger, and what lies beyond that area
    // is neither read nor written.
    const int width = bottom.getWidth(), height = bottom.getHeight();

    if (! atLeast (self, width, height) || ! atLeast (top, width, height))
        return false;

    const BlendPixels::MultiplyWeights weights;

    ParallelRows::run (height, [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* dst = self.getRowPointer (y);
            const std::uint8_t* bot = bottom.getRowPointer (y);
            const std::uint8_t* tp = top.getRowPointer (y);

            for (int x = 0; x < width; ++x)
                BlendPixels::multiply (dst + x * 4, bot + x * 4, tp + x * 4, weights);
        }
    }, bandsFor (height));

    return true;
}

//==============================================================================
namespace
{
    /** Nearest-pixel index int(float(to) / float(from) x i), kept inside 0..to - 1 (the float
        product can round up to `to` on very long sides).
    */
    std::vector<int> nearestIndexTable (int from, int to)
    {
        // Stretching 4 pixels from 2 gives ratio 0.5 and indices 0, 0, 1, 1; shrinking 4 to 2
        // gives ratio 2 and indices 0, 2. The allocation may throw, which overlayBlend catches.
        std::vector<int> table (static_cast<std::size_t> (from));
        const float ratio = static_cast<float> (to) / static_cast<float> (from);

        for (int i = 0; i < from; ++i)
            table[static_cast<std::size_t> (i)] = std::min (to - 1, static_cast<int> (ratio * static_cast<float> (i)));

        return table;
    }
}

bool overlayBlend (KwImageRgbaBytes& self, const KwImageRgbaBytes& bottom, const KwImageRgbaBytes& top) noexcept
{
    if (! self.isValid() || ! bottom.isValid() || ! top.isValid())
        return false;

    // Only self has to cover the bottom's size. The top may have any size, since it is stretched
    // or shrunk to fit through the index tables.
    const int width = bottom.getWidth(), height = bottom.getHeight();

    if (! atLeast (self, width, height))
        return false;

    // A top that is self and gets stretched would be read at other pixels than the ones being
    // written, possibly by another band: read it from a copy instead.
    KwImageRgbaBytes topCopy;
    const KwImageRgbaBytes* topSource = &top;

    // At equal sizes the index tables map each pixel to itself, so blending in place reads only
    // the pixel about to be written and needs no copy.
    if (&top == &self && (top.getWidth() != width || top.getHeight() != height))
    {
        if (! topCopy.reallocate (top.getWidth(), top.getHeight()))
            return false;

        topCopy.copyPixelsFrom (top);
        topSource = &topCopy;
    }

    const KwImageRgbaBytes& sampled = *topSource;
    std::vector<int> topColumn, topRow;

    // The function is noexcept, so an escaping bad_alloc would end the program. Both tables are
    // finished before the first pixel is written, so a failure here leaves self unchanged.
    try
    {
        topColumn = nearestIndexTable (width, sampled.getWidth());
        topRow = nearestIndexTable (height, sampled.getHeight());
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    ParallelRows::run (height, [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* dst = self.getRowPointer (y);
            const std::uint8_t* bot = bottom.getRowPointer (y);
            // The top row is looked up once per output row and the column once per pixel, so
            // neighbouring output pixels may read the same top pixel when the top is smaller.
            const std::uint8_t* tp = sampled.getRowPointer (topRow[static_cast<std::size_t> (y)]);
            const int* __restrict column = topColumn.data();

            for (int x = 0; x < width; ++x)
                BlendPixels::overlay (dst + x * 4, bot + x * 4, tp + column[x] * 4);
        }
    }, bandsFor (height));

    return true;
}
