/*
 * Scales 8-bit masks and reads single interpolated values from them. resampleRect truncates both
 * rectangles to whole pixels, copies when their spans match, and otherwise packs the clipped work
 * into a MaskJob that the routine for the chosen type fills. resize builds a new mask, lets
 * resampleRect fill it and swaps it in only on success, so a failed resize leaves the old pixels
 * alone. sample works out one position directly and shares the linear taps and the cubic weights
 * with the row code.
 */
#include "imaging/filters/Resample.h"

#include "imaging/filters/ResampleCore.h"
#include "imaging/pixels/ImageTransforms.h"
#include "imaging/pixels/KwSmartPtr.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelLimits.h"
#include "imaging/pixels/RectCoords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

using ResampleCore::bandsFor;
using ResampleCore::Range;

namespace
{
    using ResampleCore::MaskTap;
    using ResampleCore::mixMaskByte;

    /** 8-bit bilinear taps along one axis. The position is kept inside the mask first: past the
        last column or row every weight lands on the same pixel anyway, and before the first one
        the weights would turn negative.
    */
    MaskTap linearTap (float v, int size) noexcept
    {
        // The clamp is to the last pixel's index, not to the size, so i0 below is a valid index
        // for any mask with at least one pixel.
        const float maxV = static_cast<float> (size - 1);
        v = v > 0.0f ? std::min (v, maxV) : 0.0f;   // NaN goes to 0
        const int i0 = static_cast<int> (v);
        // On the last pixel both indexes are the same, so a mix never reads past the edge.
        const int i1 = i0 < size - 1 ? i0 + 1 : i0;
        // The weight belongs to i1 and runs from 0 to 255 in steps of 1/256. With v = 2.75 and
        // size = 10 the tap is { 2, 3, 192 }: three quarters of the result come from pixel 3.
        return { i0, i1, static_cast<int> ((v - static_cast<float> (i0)) * 256.0f) };
    }

    inline int clampIndex (int v, int size) noexcept
    {
        return v < 0 ? 0 : (v >= size ? size - 1 : v);
    }

    std::uint8_t bicubicAt (const KwImageAlphaByte& mask, float fx, float fy) noexcept
    {
        const int w = mask.getWidth(), h = mask.getHeight();
        const int ix = RectCoords::truncToInt (fx);
        const int iy = RectCoords::truncToInt (fy);
        const float ax = fx - static_cast<float> (ix);
        const float ay = fy - static_cast<float> (iy);

        // Weights for the pixels at ix - 1, ix, ix + 1 and ix + 2, each taken from its distance to
        // the position. For ax = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625, which add up to
        // 1, so a flat area keeps its value.
        const float wx[4] = { cubicKernel (ax + 1.0f), cubicKernel (ax), cubicKernel (1.0f - ax), cubicKernel (2.0f - ax) };
        const float wy[4] = { cubicKernel (ay + 1.0f), cubicKernel (ay), cubicKernel (1.0f - ay), cubicKernel (2.0f - ay) };

        // The columns are the same for all four rows, so they are clamped once. Near an edge the
        // border pixel stands in for its missing neighbours: ix = 0 reads columns 0, 0, 1 and 2.
        int cols[4];
        for (int i = 0; i < 4; ++i)
            cols[i] = clampIndex (ix - 1 + i, w);

        float total = 0.0f;

        for (int j = 0; j < 4; ++j)
        {
            const std::uint8_t* row = mask.getRowPointer (clampIndex (iy - 1 + j, h));
            float rowSum = 0.0f;

            for (int i = 0; i < 4; ++i)
                rowSum += wx[i] * static_cast<float> (row[cols[i]]);

            total += wy[j] * rowSum;
        }

        // The outer weights can be negative, so next to a hard edge the sum may fall below 0 or
        // rise above 255. It has to be limited before the cast to a byte, which would otherwise
        // wrap or be undefined.
        const float v = total + 0.5f;
        return static_cast<std::uint8_t> (v > 0.0f ? (v >= 255.0f ? 255 : static_cast<int> (v)) : 0);
    }

    //==============================================================================
    struct MaskJob
    {
        const KwImageAlphaByte& src;
        KwImageAlphaByte& dst;
        // The destination columns and rows to write, already clipped to the destination mask. The
        // origins below stay unclipped, so clipping does not shift the picture.
        Range cols, rows;
        int srcLeft, srcTop, dstLeft, dstTop;
        float srcSpanX, srcSpanY, divX, divY;

        // Maps a destination column to its source position. With srcLeft = 10, dstLeft = -5,
        // srcSpanX = 100 and divX = 50, column 0 lands on 10 + 5 * 100 / 50 = 20; the five columns
        // cut off on the left still count.
        float sourceX (int x) const noexcept { return static_cast<float> (srcLeft) + static_cast<float> (x - dstLeft) * srcSpanX / divX; }
        float sourceY (int y) const noexcept { return static_cast<float> (srcTop) + static_cast<float> (y - dstTop) * srcSpanY / divY; }
    };

    /** Runs perRow (y, destination row) for every destination row in bands. */
    template <typename PerRow>
    bool forEachRow (const MaskJob& job, PerRow&& perRow)
    {
        return ParallelRows::run (job.rows.count(), [&] (int, int r0, int r1)
        {
            for (int r = r0; r < r1; ++r)
            {
                const int y = job.rows.first + r;
                // perRow gets a pointer to the first column to write, so it indexes from 0 and
                // adds job.cols.first itself when it asks for a source position.
                perRow (y, job.dst.getRowPointer (y) + job.cols.first);
            }
        }, bandsFor (job.rows.count(), job.cols.count()));
    }

    /** Each destination row mixes two source rows across (through the column taps), then the
        two mixed rows down. Enlarged, several destination rows in a row read the same two
        source rows, so each band keeps the last two mixed rows and mixes across only when a
        new source row comes in.
    */
    bool maskBilinearColumns (const MaskJob& job)
    {
        const int srcW = job.src.getWidth(), srcH = job.src.getHeight();
        // The width comes from job.cols and not from the mask, so this works equally on a job that
        // covers just some of the columns.
        const int n = job.cols.count();
        std::vector<MaskTap> taps (static_cast<std::size_t> (n));

        // The column taps depend on x alone, so they are worked out once here and then read by all
        // the bands.
        for (int i = 0; i < n; ++i)
            taps[static_cast<std::size_t> (i)] = linearTap (job.sourceX (job.cols.first + i), srcW);

        const ResampleCore::MaskColumnMixer columns (std::move (taps), srcW);

        return ParallelRows::run (job.rows.count(), [&] (int, int r0, int r1)
        {
            // Made inside the band, so the mixed rows it keeps are not shared between bands
            // running at the same time.
            ResampleCore::MixedRowPair pair (n, 1);
            auto mixRow = [&] (int sourceRow, std::uint8_t* out) { columns.mix (job.src.getRowPointer (sourceRow), out); };

            for (int r = r0; r < r1; ++r)
            {
                const int y = job.rows.first + r;
                const MaskTap ty = linearTap (job.sourceY (y), srcH);
                const auto mixed = pair.rows (ty.i0, ty.i1, mixRow);
                ResampleCore::mixMaskRows (mixed.first, mixed.second, job.dst.getRowPointer (y) + job.cols.first, n, ty.w);
            }
        }, bandsFor (job.rows.count(), n));
    }

    bool maskBilinear (const MaskJob& job)
    {
        return ResampleCore::inColumnChunks (job, maskBilinearColumns);
    }

    bool maskBicubic (const MaskJob& job)
    {
        return forEachRow (job, [&] (int y, std::uint8_t* __restrict d)
        {
            // The source row position is constant along a destination row, so only sourceX is
            // worked out per pixel.
            const float fy = job.sourceY (y);

            for (int i = 0; i < job.cols.count(); ++i)
                d[i] = bicubicAt (job.src, job.sourceX (job.cols.first + i), fy);
        });
    }
}

//==============================================================================
float cubicKernel (float x) noexcept
{
    // The curve is symmetric, so only the distance matters. It gives 1 at distance 0 and 0 at
    // distance 1, hence a position exactly on a pixel returns that pixel.
    const float a = std::fabs (x);

    if (a < 1.0f)
        return 1.5f * a * a * a - 2.5f * a * a + 1.0f;

    // Both branches give 0 at distance 1, so they join without a step, and this one returns to 0
    // at distance 2. There is no cut-off after that: distance 3 would give -1.
    return -0.5f * a * a * a + 2.5f * a * a - 4.0f * a + 2.0f;
}

std::uint8_t sample (const KwImageAlphaByte& self, float x, float y, int type) noexcept
{
    if (! self.isValid())
        return 0;

    const int w = self.getWidth(), h = self.getHeight();

    switch (type)
    {
        case ResampleType::nearest:
        {
            const float index = static_cast<float> (w) * y + x;
            // The product is formed in 64 bits because width times height may not fit an int.
            const float size = static_cast<float> (std::int64_t (w) * h);

            // Indexes outside the buffer (a position above or below the mask) read as 0.
            if (! (index > -1.0f && index < size))
                return 0;

            const auto i = static_cast<std::size_t> (static_cast<std::int64_t> (index));
            return i < self.getByteCount() ? self.getData()[i] : std::uint8_t (0);
        }

        case ResampleType::bilinear:
        {
            const MaskTap tx = linearTap (x, w);
            const MaskTap ty = linearTap (y, h);
            const std::uint8_t* top = self.getRowPointer (ty.i0);
            const std::uint8_t* bottom = self.getRowPointer (ty.i1);
            const int upper = mixMaskByte (top[tx.i0], top[tx.i1], tx.w);
            const int lower = mixMaskByte (bottom[tx.i0], bottom[tx.i1], tx.w);
            // The two weights add up to 256, and 127 rounds to nearest with exact halves going
            // down. With upper = 100, lower = 200 and ty.w = 64 the sum is 12800 + 19200 + 127 =
            // 32127, which shifts down to 125.
            return static_cast<std::uint8_t> ((lower * ty.w + upper * (256 - ty.w) + 127) >> 8);
        }

        case ResampleType::areaAverage:
            // A single position has no area to average, so the pixel it falls on is returned,
            // clamped to the nearest edge.
            return self.getRowPointer (clampIndex (RectCoords::truncToInt (y), h))[clampIndex (RectCoords::truncToInt (x), w)];

        // Any type without a case above, automatic included, is sampled bicubically.
        default:
            return bicubicAt (self, x, y);
    }
}

bool resampleRect (KwImageAlphaByte& self, const KwImageAlphaByte& source,
                   const KwFloatRect& sourceRect, const KwFloatRect& destRect, int type)
{
    if (! self.isValid() || ! source.isValid() || ! RectCoords::isFinite (sourceRect) || ! RectCoords::isFinite (destRect))
        return false;

    // Writing into the mask being read would feed finished pixels back in as source, so the source
    // is copied first. The copy is another object, so the call recurses only once.
    if (&self == &source)
    {
        KwRef<KwImageAlphaByte> copy = source.createCopy();
        return copy != nullptr && resampleRect (self, *copy, sourceRect, destRect, type);
    }

    const int sl = RectCoords::truncToInt (sourceRect.left),  st = RectCoords::truncToInt (sourceRect.top);
    const int sr = RectCoords::truncToInt (sourceRect.right), sb = RectCoords::truncToInt (sourceRect.bottom);
    const int dl = RectCoords::truncToInt (destRect.left),    dt = RectCoords::truncToInt (destRect.top);
    const int dr = RectCoords::truncToInt (destRect.right),   db = RectCoords::truncToInt (destRect.bottom);

    const int srcSpanX = sr - sl, srcSpanY = sb - st;
    const int dstSpanX = dr - dl, dstSpanY = db - dt;

    // Compared after truncation, and whatever the type: widths of 10.7 and 10.2 starting at 0 both
    // become 10 and, with equal heights, are copied unfiltered.
    if (srcSpanX == dstSpanX && srcSpanY == dstSpanY)
    {
        copyRectFrom (self, source, { float (sl), float (st), float (sl + srcSpanX), float (st + srcSpanY) }, float (dl), float (dt));
        return true;
    }

    // Only the widths decide, and equal widths go to area averaging even when the height grows.
    if (type == ResampleType::automatic)
        type = dstSpanX > srcSpanX ? ResampleType::bilinear : ResampleType::areaAverage;

    // A zero destination span would divide by zero; one pixel across takes the whole source span.
    const MaskJob job { source, self,
                        { std::max (0, dl), std::min (self.getWidth() - 1, dr) },
                        { std::max (0, dt), std::min (self.getHeight() - 1, db) },
                        sl, st, dl, dt,
                        static_cast<float> (srcSpanX), static_cast<float> (srcSpanY),
                        static_cast<float> (std::max (1, dstSpanX)), static_cast<float> (std::max (1, dstSpanY)) };

    // Nothing of the destination lies inside the mask, which counts as success.
    if (job.cols.count() <= 0 || job.rows.count() <= 0)
        return true;

    try
    {
        // A type without a case leaves self unchanged and still returns true.
        switch (type)
        {
            case ResampleType::nearest:         return ResampleCore::nearest<1> (job);
            case ResampleType::bilinear:        return maskBilinear (job);
            case ResampleType::bicubicForMasks: return maskBicubic (job);
            case ResampleType::areaAverage:     return ResampleCore::areaAverage<1> (job);
            default:                            return true;
        }
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory becomes a false result instead of an exception leaving this
        // function.
        PixelLimits::noteFailedAllocation();
        return false;
    }
}

bool resize (KwImageAlphaByte& self, int width, int height, int type)
{
    if (! PixelLimits::isAcceptableSize (width, height))
        return false;

    KwImageAlphaByte fresh (width, height);

    if (! fresh.isValid())
        return false;

    if (self.isValid() && type != ResampleType::reallocateOnly)
    {
        // Settled here because resampleRect would treat equal widths differently: from 100 x 50 to
        // 100 x 200 this picks bilinear, while automatic there would pick area averaging.
        if (type == ResampleType::automatic)
            type = width < self.getWidth() ? ResampleType::areaAverage : ResampleType::bilinear;

        if (! resampleRect (fresh, self, { 0.0f, 0.0f, float (self.getWidth()), float (self.getHeight()) },
                            { 0.0f, 0.0f, float (width), float (height) }, type))
            return false;
    }

    // The last step, after everything that can fail. With reallocateOnly, or when self held no
    // pixels, the new mask goes in without any picture drawn into it.
    self.swapPixels (fresh);
    return true;
}
