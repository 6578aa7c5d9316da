#include "imaging/pixels/Compositing.h"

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

    bool atLeast (const KwImageRgbaBytes& a, int width, int height) noexcept
    {
        return a.getWidth() >= width && a.getHeight() >= height;
    }

    int clampFloatToByte (float v) noexcept { return PixelColour::clampByteFromFloat (v); }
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
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* __restrict row = self.getRowPointer (y);

            for (int x = 0; x < width; ++x)
                store (row + x * 4, PixelColour::compositePixelOver (colour, load (row + x * 4)));
        }
    }, bandsFor (self.getHeight()));

    return true;
}

//==============================================================================
bool compositeThroughMask (KwImageRgbaBytes& self, const KwImageRgbaBytes& source, const KwImageAlphaByte& mask,
                           const KwFloatRect* rect) noexcept
{
    if (! self.isValid() || ! source.isValid() || ! mask.isValid() || ! sameSize (self, source) || ! sameSize (self, mask))
        return false;

    int x0 = 0, y0 = 0, x1 = self.getWidth() - 1, y1 = self.getHeight() - 1;

    if (rect != nullptr)
    {
        // Truncated and inclusive, then kept inside the pictures. The float is limited before
        // truncation so that no edge overflows an int; a NaN edge or an inverted rectangle
        // touches nothing.
        auto edge = [] (float v, int hi) { return static_cast<int> (std::min (std::max (v, -1.0f), static_cast<float> (hi) + 1.0f)); };

        if (! (rect->left <= rect->right) || ! (rect->top <= rect->bottom))
            return true;

        x0 = std::max (0, edge (rect->left, x1));
        y0 = std::max (0, edge (rect->top, y1));
        x1 = std::min (x1, edge (rect->right, x1));
        y1 = std::min (y1, edge (rect->bottom, y1));

        if (x0 > x1 || y0 > y1)
            return true;
    }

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
                const int c = m[x] * src[x * 4] / 255;

                if (c == 0)
                    continue;

                std::uint8_t* d = dst + x * 4;
                const std::uint8_t* s = src + x * 4;
                const int da = d[0];
                const double e = static_cast<double> (da) + static_cast<double> (c * (255 - da)) / 255.0;
                const double keep = e - static_cast<double> (c);

                const int r = static_cast<int> ((static_cast<double> (c * s[1]) + d[1] * keep) / e + 0.5);
                const int g = static_cast<int> ((static_cast<double> (c * s[2]) + d[2] * keep) / e + 0.5);
                const int b = static_cast<int> ((static_cast<double> (c * s[3]) + d[3] * keep) / e + 0.5);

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
    float mixBack[256], mixOn[256];
    bool mixes[256];

    for (int t = 0; t < 256; ++t)
    {
        const float f = 1.0f - static_cast<float> (t) / 255.0f * strength;
        mixBack[t] = f;
        mixOn[t] = 1.0f - f;
        mixes[t] = strength != 1.0f || t < 255;
    }

    const int width = self.getWidth();

    ParallelRows::run (self.getHeight(), [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* dst = self.getRowPointer (y);
            const std::uint8_t* src = source.getRowPointer (y);
            const std::uint8_t* __restrict m = mask.getRowPointer (y);

            for (int x = 0; x < width; ++x)
            {
                const int mv = m[x];

                if (mv == 0)
                    continue;

                std::uint8_t* d = dst + x * 4;
                const std::uint8_t* s = src + x * 4;
                const int sa = s[0];
                const int o[4] = { d[0], d[1], d[2], d[3] };
                const int mul[4] = { o[0], div255 (s[1] * o[1]), div255 (s[2] * o[2]), div255 (s[3] * o[3]) };
                const int t = div255 (mv * sa);

                if (mixes[t])
                {
                    const float f = mixBack[t], g = mixOn[t];

                    for (int i = 0; i < 4; ++i)
                        d[i] = static_cast<std::uint8_t> (clampFloatToByte (static_cast<float> (mul[i]) * g + static_cast<float> (o[i]) * f));
                }
                else
                {
                    d[1] = static_cast<std::uint8_t> (mul[1]);
                    d[2] = static_cast<std::uint8_t> (mul[2]);
                    d[3] = static_cast<std::uint8_t> (mul[3]);
                }
            }
        }
    }, bandsFor (self.getHeight()));

    return true;
}

//==============================================================================
bool multiplyBlend (KwImageRgbaBytes& self, const KwImageRgbaBytes& bottom, const KwImageRgbaBytes& top) noexcept
{
    if (! self.isValid() || ! bottom.isValid() || ! top.isValid())
        return false;

    const int width = bottom.getWidth(), height = bottom.getHeight();

    if (! atLeast (self, width, height) || ! atLeast (top, width, height))
        return false;

    // w = top alpha / 255 and 1 - w, per alpha value.
    float onWeight[256], keepWeight[256];

    for (int a = 0; a < 256; ++a)
    {
        onWeight[a] = static_cast<float> (a) / 255.0f;
        keepWeight[a] = 1.0f - onWeight[a];
    }

    ParallelRows::run (height, [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* dst = self.getRowPointer (y);
            const std::uint8_t* bot = bottom.getRowPointer (y);
            const std::uint8_t* tp = top.getRowPointer (y);

            for (int x = 0; x < width; ++x)
            {
                std::uint8_t* d = dst + x * 4;
                const std::uint8_t* b = bot + x * 4;
                const std::uint8_t* t = tp + x * 4;
                const int ta = t[0];
                const int m[4] = { b[0], (t[1] * b[1]) >> 8, (t[2] * b[2]) >> 8, (t[3] * b[3]) >> 8 };
                const float w = onWeight[ta], keep = keepWeight[ta];
                const int old[4] = { d[0], d[1], d[2], d[3] };

                for (int i = 0; i < 4; ++i)
                    d[i] = static_cast<std::uint8_t> (clampFloatToByte (static_cast<float> (old[i]) * keep + static_cast<float> (m[i]) * w));
            }
        }
    }, bandsFor (height));

    return true;
}

//==============================================================================
namespace
{
    inline int overlayChannel (int t, int b) noexcept
    {
        const int v = b < 128 ? (2 * t * b) / 255 : 255 - (2 * (255 - t) * (255 - b)) / 255;
        return PixelColour::clampByte (v);
    }

    /** Nearest-pixel index int(float(to) / float(from) x i), kept inside 0..to - 1 (the float
        product can round up to `to` on very long sides).
    */
    std::vector<int> nearestIndexTable (int from, int to)
    {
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

    const int width = bottom.getWidth(), height = bottom.getHeight();

    if (! atLeast (self, width, height))
        return false;

    // A top that is self and gets stretched would be read at other pixels than the ones being
    // written, possibly by another band: read it from a copy instead.
    KwImageRgbaBytes topCopy;
    const KwImageRgbaBytes* topSource = &top;

    if (&top == &self && (top.getWidth() != width || top.getHeight() != height))
    {
        if (! topCopy.reallocate (top.getWidth(), top.getHeight()))
            return false;

        topCopy.copyPixelsFrom (top);
        topSource = &topCopy;
    }

    const KwImageRgbaBytes& sampled = *topSource;
    std::vector<int> topColumn, topRow;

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
            const std::uint8_t* tp = sampled.getRowPointer (topRow[static_cast<std::size_t> (y)]);
            const int* __restrict column = topColumn.data();

            for (int x = 0; x < width; ++x)
            {
                const std::uint8_t* b = bot + x * 4;
                const std::uint8_t* t = tp + column[x] * 4;
                // ta x ba / 255 in float truncates to the same value as this integer division.
                const int alpha = (t[0] * b[0]) / 255;
                const std::uint32_t overlay = PixelColour::pack (alpha, overlayChannel (t[1], b[1]),
                                                                 overlayChannel (t[2], b[2]), overlayChannel (t[3], b[3]));

                store (dst + x * 4, PixelColour::compositePixelOver (load (dst + x * 4), overlay));
            }
        }
    }, bandsFor (height));

    return true;
}
