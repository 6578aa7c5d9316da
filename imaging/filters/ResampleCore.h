#pragma once

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/RectCoords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>


/** What the RGBA and mask resamplers share: the banding rule, the destination ranges, the
    area-average boxes, and the nearest and area-average passes, written once over pixels of
    Channels bytes.

    A job type holds src and dst (pictures with getWidth, getHeight and getRowPointer), the
    destination columns and rows it covers (cols, rows: Ranges inside dst) and the mapping
    from destination to source positions (sourceX (int x), sourceY (int y)). The two resamplers
    map differently, so each brings its own job.
*/
namespace ResampleCore
{
    /** Passes below this many destination pixels run on the calling thread. */
    constexpr std::int64_t minPixelsForBands = 16384;

    inline int bandsFor (int rows, int columns) noexcept
    {
        return std::int64_t (rows) * columns >= minPixelsForBands ? 0 : 1;
    }

    /** The destination columns (or rows) a job covers, inclusive. */
    struct Range
    {
        int first = 0, last = -1;
        int count() const noexcept { return last - first + 1; }
    };

    /** The columns (or rows) of a picture side between two float edges, inclusive. */
    inline Range destinationRange (float low, float high, int size) noexcept
    {
        return { std::max (0, RectCoords::truncToInt (low)), std::min (size - 1, RectCoords::floorToInt (high)) };
    }

    /** An area-average box along one axis: every index from first to end - 1 is counted; only
        those from inFirst to inEnd - 1 lie inside the source.
    */
    struct AreaTap
    {
        int inFirst, inEnd, count;
    };

    inline bool operator== (const AreaTap& a, const AreaTap& b) noexcept
    {
        return a.inFirst == b.inFirst && a.inEnd == b.inEnd && a.count == b.count;
    }

    inline AreaTap areaTap (float start, float end, int size) noexcept
    {
        if (! (end > start))
            end = start + 1.0f;

        const int first = RectCoords::truncToInt (start);
        const int stop = RectCoords::truncToInt (std::ceil (std::min (static_cast<float> (size), end)));
        const int count = std::max (0, stop - first);
        const int inFirst = std::max (first, 0);
        const int inEnd = std::max (inFirst, std::min (stop, size));
        return { inFirst, inEnd, count };
    }

    /** nearest() over the job's columns at once. */
    template <int Channels, class Job>
    bool nearestColumns (const Job& job)
    {
        constexpr std::size_t pixelBytes = Channels;
        const int srcW = job.src.getWidth(), srcH = job.src.getHeight();
        const int n = job.cols.count();
        std::vector<int> columnOf (static_cast<std::size_t> (n));

        for (int i = 0; i < n; ++i)
        {
            const float p = job.sourceX (job.cols.first + i);
            columnOf[static_cast<std::size_t> (i)] = (p > -1.0f && p < static_cast<float> (srcW)) ? static_cast<int> (p) : -1;
        }

        return ParallelRows::run (job.rows.count(), [&] (int, int r0, int r1)
        {
            for (int r = r0; r < r1; ++r)
            {
                const int y = job.rows.first + r;
                const float p = job.sourceY (y);
                std::uint8_t* __restrict d = job.dst.getRowPointer (y) + job.cols.first * Channels;
                const int* __restrict cols = columnOf.data();

                if (! (p > -1.0f && p < static_cast<float> (srcH)))
                {
                    std::memset (d, 0, static_cast<std::size_t> (n) * pixelBytes);
                    continue;
                }

                const std::uint8_t* __restrict s = job.src.getRowPointer (static_cast<int> (p));

                for (int i = 0; i < n; ++i)
                {
                    if (cols[i] >= 0)
                        std::memcpy (d + i * Channels, s + cols[i] * Channels, pixelBytes);
                    else
                        std::memset (d + i * Channels, 0, pixelBytes);
                }
            }
        }, bandsFor (job.rows.count(), n));
    }

    /** A pass works on at most this many destination columns at a time, so that its column
        tables and scratch rows stay this size whatever the picture's width: a picture of one
        row and millions of columns would otherwise hold tables several times its own size,
        every page of them new. A multiple of 16, so the vector groups of the mixers fall as
        they do over a whole row.
    */
    constexpr int chunkColumns = 8192;

    /** Runs pass (part) for each run of at most chunkColumns of the job's columns, left to
        right, part being the job with those columns; every destination pixel depends only on
        its own column and row, so the bytes are those of one pass over the whole width.
        @returns false as soon as a part's pass does
    */
    template <class Job, class Pass>
    bool inColumnChunks (const Job& job, Pass&& pass)
    {
        for (int first = job.cols.first; first <= job.cols.last; first += chunkColumns)
        {
            Job part (job);
            part.cols = { first, std::min (job.cols.last, first + chunkColumns - 1) };

            if (! pass (part))
                return false;

            if (job.cols.last - first < chunkColumns)
                break;
        }

        return true;
    }

    /** Every destination pixel takes the source pixel at its truncated position, or zero bytes
        where that lies outside the source.
        @returns false when memory ran out in a band (ParallelRows::run)
        @throws std::bad_alloc when the column table cannot be made
    */
    template <int Channels, class Job>
    bool nearest (const Job& job)
    {
        return inColumnChunks (job, [] (const Job& part) { return nearestColumns<Channels> (part); });
    }

    /** Adds the bytes of one pixel to the sums, written out for each byte (a loop over the
        bytes is not unrolled at -O2, and the area pass then runs at half speed).
    */
    template <std::size_t... Byte>
    inline void addPixel (std::int64_t* __restrict sum, const std::uint8_t* __restrict pixel, std::index_sequence<Byte...>) noexcept
    {
        ((sum[Byte] += pixel[Byte]), ...);
    }

    /** One destination row of the area average: pixel i takes the mean of the source box of
        column tap tx[i] and row tap ty, pixels outside the source counted as zero, each byte
        alike, truncated.
    */
    template <int Channels, class Source>
    void areaAverageRow (const Source& src, const AreaTap* __restrict tx, int n, AreaTap ty, std::uint8_t* __restrict d) noexcept
    {
        constexpr std::size_t pixelBytes = Channels;

        for (int i = 0; i < n; ++i)
        {
            const AreaTap t = tx[i];
            const std::int64_t count = std::int64_t (t.count) * ty.count;

            if (count <= 0)
            {
                std::memset (d + i * Channels, 0, pixelBytes);
                continue;
            }

            std::int64_t sum[pixelBytes] = {};

            for (int sy = ty.inFirst; sy < ty.inEnd; ++sy)
            {
                const std::uint8_t* __restrict s = src.getRowPointer (sy);

                for (int sx = t.inFirst; sx < t.inEnd; ++sx)
                    addPixel (sum, s + sx * Channels, std::make_index_sequence<pixelBytes>());
            }

            const float scale = 1.0f / static_cast<float> (count);

            for (int ch = 0; ch < Channels; ++ch)
                d[i * Channels + ch] = static_cast<std::uint8_t> (PixelColour::clampByteFromFloat (scale * static_cast<float> (sum[ch])));
        }
    }

    /** areaAverage() over the job's columns at once. */
    template <int Channels, class Job>
    bool areaAverageColumns (const Job& job)
    {
        const int srcW = job.src.getWidth(), srcH = job.src.getHeight();
        const int n = job.cols.count();
        std::vector<AreaTap> taps (static_cast<std::size_t> (n));

        for (int i = 0; i < n; ++i)
        {
            const int x = job.cols.first + i;
            taps[static_cast<std::size_t> (i)] = areaTap (job.sourceX (x), job.sourceX (x + 1), srcW);
        }

        return ParallelRows::run (job.rows.count(), [&] (int, int r0, int r1)
        {
            // A destination taller than its source gives many rows in turn the same row box: each
            // such row is a copy of a row made before it. A picture far taller than the source (a
            // texture put under a 1 x 1,000,000 picture) would otherwise average whole source rows
            // again for every destination row. Far down such a picture the float positions are
            // coarse and the boxes flicker between neighbours, so the last few boxes are kept.
            constexpr int keptRows = 4;
            const std::uint8_t* made[keptRows] = {};
            AreaTap madeTap[keptRows] = {};
            int nextKept = 0;

            for (int r = r0; r < r1; ++r)
            {
                const int y = job.rows.first + r;
                const AreaTap ty = areaTap (job.sourceY (y), job.sourceY (y + 1), srcH);
                std::uint8_t* d = job.dst.getRowPointer (y) + job.cols.first * Channels;
                const std::uint8_t* same = nullptr;

                for (int k = 0; k < keptRows; ++k)
                    if (made[k] != nullptr && madeTap[k] == ty)
                        same = made[k];

                if (same != nullptr)
                {
                    std::memcpy (d, same, static_cast<std::size_t> (n) * Channels);
                    continue;
                }

                areaAverageRow<Channels> (job.src, taps.data(), n, ty, d);
                made[nextKept] = d;
                madeTap[nextKept] = ty;
                nextKept = (nextKept + 1) % keptRows;
            }
        }, bandsFor (job.rows.count(), n));
    }

    /** Every destination pixel takes the mean of the source box from its position to that of
        the next column and row, pixels outside the source counted as zero, each byte alike,
        truncated.
        @returns false when memory ran out in a band (ParallelRows::run)
        @throws std::bad_alloc when the column taps cannot be made
    */
    template <int Channels, class Job>
    bool areaAverage (const Job& job)
    {
        return inColumnChunks (job, [] (const Job& part) { return areaAverageColumns<Channels> (part); });
    }

    //==============================================================================
    /** Bilinear taps along one axis, as KwImageRgbaBytes::sampleBilinear computes them. */
    struct LinearTap
    {
        int i0, i1;
        float f, keep;
    };

    inline LinearTap linearTap (float v, int size) noexcept
    {
        const float maxV = static_cast<float> (size - 1);
        v = v > 0.0f ? std::min (v, maxV) : 0.0f;   // NaN goes to 0
        const int i0 = std::min (std::max (static_cast<int> (v), 0), size - 1);
        const int i1 = i0 < size - 1 ? i0 + 1 : i0;
        const float f = v - static_cast<float> (i0);
        return { i0, i1, f, 1.0f - f };
    }

    inline int lerpByte (int from, int to, float f, float keep) noexcept
    {
        // The same expression as PixelColour::blendPixelTowards, so the bytes match sampleBilinear.
        return PixelColour::clampByteFromFloat (static_cast<float> (to) * f + static_cast<float> (from) * keep);
    }

    /** The horizontal mixes of one source row of RGBA pixels: pixel i mixes the pixels of tap
        tx[i], each byte by lerpByte. Where the processor has AVX2, eight columns whose taps read
        within eight neighbouring pixels (an enlargement) are mixed at once; other columns go four
        at a time (SSE2); the same bytes either way.
    */
    void mixColumns (const std::uint8_t* __restrict s, const LinearTap* __restrict tx, int n, std::uint8_t* __restrict out) noexcept;

    /** The horizontal mixes of RGBA rows for one set of column taps: the bytes of mixColumns.

        Each run of 8 columns whose taps read within 8 neighbouring source pixels (an
        enlargement, mirrored or not) takes one load and two pixel shuffles and mixes a channel
        of the 8 pixels a vector (AVX2); other columns, and every column without AVX2, go
        through mixColumns.
    */
    class RgbaColumnMixer
    {
    public:
        /** @param taps         one tap per destination column, indexes inside the source row
            @param sourceWidth  the pixels of a source row the taps may read
        */
        RgbaColumnMixer (std::vector<LinearTap> taps, int sourceWidth);

        /** The number of destination columns. */
        int size() const noexcept { return static_cast<int> (taps.size()); }

        /** Mixes source row s (sourceWidth pixels) into out (size() pixels). */
        void mix (const std::uint8_t* __restrict s, std::uint8_t* __restrict out) const noexcept;

        /** Eight columns whose taps read source pixels base to base + 7: the offsets from base
            and the fractions. base is -1 where the taps spread wider.
        */
        struct Group
        {
            int base = -1;
            std::int32_t from[8] = {}, to[8] = {};
            float f[8] = {}, keep[8] = {};
        };

    private:
        std::vector<LinearTap> taps;
        std::vector<Group> groups;
    };

    /** A vertical mix of two horizontally mixed rows, byte by byte; the same arithmetic as
        lerpByte, also the rule of the vector forms in mixRows (the value lies in 0..255.0001, so
        truncating then clamping equals clampByteFromFloat).
    */
    inline void mixByte (const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower,
                         std::uint8_t* __restrict out, int j, float f, float keep) noexcept
    {
        int v = static_cast<int> (static_cast<float> (lower[j]) * f + static_cast<float> (upper[j]) * keep);
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        out[j] = static_cast<std::uint8_t> (v);
    }

    /** The vertical mixes of count bytes: out[j] is mixByte of upper[j] and lower[j]. Runs 32
        bytes at a time where the processor has AVX2, else 16 (SSE2); the same bytes either way.
    */
    void mixRows (const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower,
                  std::uint8_t* __restrict out, int count, float f, float keep) noexcept;

    //==============================================================================
    /** 8-bit bilinear taps of a mask along one axis: the two indexes and the weight of the
        second, 0 to 255 (see mixMaskByte).
    */
    struct MaskTap
    {
        int i0, i1, w;
    };

    /** The mask's byte mix: from x (256 - w) + to x w, rounded down after adding 127. */
    inline int mixMaskByte (int from, int to, int w) noexcept
    {
        return (from * (256 - w) + to * w + 127) >> 8;
    }

    /** The vertical mixes of count mask bytes: out[j] = mixMaskByte (upper[j], lower[j], w),
        w from 0 to 255. Runs in 16-bit lanes, 32 bytes at a time with AVX2, else 16 (SSE2).
    */
    void mixMaskRows (const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower,
                      std::uint8_t* __restrict out, int count, int w) noexcept;

    /** The horizontal mixes of mask rows for one set of column taps: out[i] is
        mixMaskByte (s[tap i0], s[tap i1], tap w).

        Each run of 16 columns whose taps read within 16 neighbouring source bytes (an
        enlargement, or a slight reduction) takes one load and two byte shuffles (SSSE3); other
        columns, and every column without SSSE3, are mixed one at a time, with the same bytes.
    */
    class MaskColumnMixer
    {
    public:
        /** @param taps         one tap per destination column, indexes inside the source row
            @param sourceWidth  the bytes of a source row the taps may read
        */
        MaskColumnMixer (std::vector<MaskTap> taps, int sourceWidth);

        /** The number of destination columns. */
        int size() const noexcept { return static_cast<int> (taps.size()); }

        /** Mixes source row s (sourceWidth bytes) into out (size() bytes). */
        void mix (const std::uint8_t* __restrict s, std::uint8_t* __restrict out) const noexcept;

        /** Sixteen columns whose taps read s[base] to s[base + 15]: the offsets from base and the
            weights. base is -1 where the taps spread wider.
        */
        struct Group
        {
            int base = -1;
            std::uint8_t from[16] = {}, to[16] = {};
            std::uint16_t w[16] = {};
        };

    private:
        std::vector<MaskTap> taps;
        std::vector<Group> groups;
    };

    /** Test hook: while refused, the mixes take the SSE2 and one-at-a-time paths even where
        the processor has AVX2 and SSSE3 (the bytes are the same; tests compare the paths).
    */
    void refuseWideVectorsForTests (bool refuse) noexcept;

    /** The two horizontally mixed source rows a band of bilinear rows keeps: a destination row
        reads two source rows, and consecutive destination rows mostly read the same ones.
    */
    class MixedRowPair
    {
    public:
        /** Keeps rows of n pixels of bytesPerPixel bytes. */
        explicit MixedRowPair (int n, int bytesPerPixel = 4) : count (n * bytesPerPixel), pixelBytes (bytesPerPixel)
        {
            for (auto& m : mixed)
                m.resize (static_cast<std::size_t> (count));
        }

        /** Forgets the rows kept and keeps rows of n pixels from now on, n at most the count
            given at construction (the columns the mixes serve have changed).
        */
        void restart (int n) noexcept
        {
            count = n * pixelBytes;
            mixedRow[0] = mixedRow[1] = -1;
        }

        /** The mixed rows of source rows upperRow and lowerRow, valid until the next call;
            mixRow (sourceRow, buffer) fills a buffer with the horizontal mixes of a source row
            when it is not kept already.
        */
        template <class MixRow>
        std::pair<const std::uint8_t*, const std::uint8_t*> rows (int upperRow, int lowerRow, MixRow&& mixRow)
        {
            int top = slotOf (upperRow);
            int bottom = slotOf (lowerRow);

            if (top < 0)
            {
                top = bottom == 0 ? 1 : 0;
                fill (top, upperRow, mixRow);
            }

            if (lowerRow == upperRow)
                bottom = top;
            else if (bottom < 0)
            {
                bottom = top == 0 ? 1 : 0;
                fill (bottom, lowerRow, mixRow);
            }

            return { mixed[top].data(), mixed[bottom].data() };
        }

        /** Writes the vertical mix of row tap ty into out (RGBA rows); mixRow as for rows(). */
        template <class MixRow>
        void mixInto (const LinearTap& ty, std::uint8_t* out, MixRow&& mixRow)
        {
            const auto pair = rows (ty.i0, ty.i1, mixRow);
            mixRows (pair.first, pair.second, out, count, ty.f, ty.keep);
        }

    private:
        int count, pixelBytes;
        std::vector<std::uint8_t> mixed[2];
        int mixedRow[2] = { -1, -1 };

        int slotOf (int sourceRow) const noexcept { return mixedRow[0] == sourceRow ? 0 : (mixedRow[1] == sourceRow ? 1 : -1); }

        template <class MixRow>
        void fill (int slot, int sourceRow, MixRow& mixRow)
        {
            mixRow (sourceRow, mixed[slot].data());
            mixedRow[slot] = sourceRow;
        }
    };
}
