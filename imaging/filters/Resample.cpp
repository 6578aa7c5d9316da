#include "imaging/filters/Resample.h"

#include "imaging/filters/ResampleCore.h"
#include "imaging/pixels/ImageTransforms.h"
#include "imaging/pixels/KwSmartPtr.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/PixelLimits.h"
#include "imaging/pixels/RectCoords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

using PixelColour::clampByteFromFloat;
using ResampleCore::bandsFor;
using ResampleCore::destinationRange;
using ResampleCore::Range;

namespace
{
    using ResampleCore::LinearTap;
    using ResampleCore::linearTap;

    /** resampleAfterPixelStep's chunks of the compact copy: about this many pixels, and at least
        this many rows. */
    constexpr int compactChunkPixels = 1 << 19;
    constexpr int compactChunkMinRows = 16;

    //==============================================================================
    struct RgbaJob
    {
        const KwImageRgbaBytes& src;
        KwImageRgbaBytes& dst;
        Range cols, rows;
        float srcLeft, srcTop, dstLeft, dstTop, kx, ky;

        float sourceX (int x) const noexcept { return srcLeft + (static_cast<float> (x) - dstLeft) * kx; }
        float sourceY (int y) const noexcept { return srcTop + (static_cast<float> (y) - dstTop) * ky; }
    };

    /** The bilinear resample of the job's columns at once: tapOf (x) gives the tap of
        destination column x. The rows are tapped as in a source srcH rows high; when rowOf is
        given, the job's source holds only some of those rows (row i being row
        rowOf[i] - rowOffset of the job's source) and the taps point into its columns.
        @returns false when memory ran out in a band
        @throws std::bad_alloc when the taps cannot be made
    */
    template <class TapOf>
    bool rgbaBilinearColumns (const RgbaJob& job, int srcH, const TapOf& tapOf, const int* rowOf, int rowOffset)
    {
        const int n = job.cols.count();
        std::vector<LinearTap> taps (static_cast<std::size_t> (n));

        for (int i = 0; i < n; ++i)
            taps[static_cast<std::size_t> (i)] = tapOf (job.cols.first + i);

        return ParallelRows::run (job.rows.count(), [&] (int, int r0, int r1)
        {
            // The horizontal mixes of a source row are the same for every destination row that
            // reads it, so each band keeps the last two mixed rows.
            ResampleCore::MixedRowPair pair (n);
            auto mixRow = [&] (int sourceRow, std::uint8_t* out)
            {
                ResampleCore::mixColumns (job.src.getRowPointer (rowOf != nullptr ? rowOf[sourceRow] - rowOffset : sourceRow), taps.data(), n, out);
            };

            for (int r = r0; r < r1; ++r)
            {
                const int y = job.rows.first + r;
                pair.mixInto (linearTap (job.sourceY (y), srcH), job.dst.getRowPointer (y) + job.cols.first * 4, mixRow);
            }
        }, bandsFor (job.rows.count(), job.cols.count()));
    }

    /** rgbaBilinearColumns a run of columns at a time (ResampleCore::inColumnChunks), so the
        taps and scratch rows never span a whole wide row.
    */
    template <class TapOf>
    bool rgbaBilinear (const RgbaJob& job, int srcH, const TapOf& tapOf, const int* rowOf, int rowOffset = 0)
    {
        return ResampleCore::inColumnChunks (job, [&] (const RgbaJob& part) { return rgbaBilinearColumns (part, srcH, tapOf, rowOf, rowOffset); });
    }
}

//==============================================================================
bool resampleRect (KwImageRgbaBytes& self, const KwImageRgbaBytes& source,
                   const KwFloatRect& sourceRect, const KwFloatRect& destRect, int type)
{
    if (! self.isValid() || ! source.isValid() || ! RectCoords::isFinite (sourceRect) || ! RectCoords::isFinite (destRect))
        return false;

    if (&self == &source)
    {
        // Every destination pixel reads a neighbourhood of the source, so work from a copy.
        KwRef<KwImageRgbaBytes> copy = source.createCopy();
        return copy != nullptr && resampleRect (self, *copy, sourceRect, destRect, type);
    }

    const float srcSpanX = sourceRect.right - sourceRect.left;
    const float srcSpanY = sourceRect.bottom - sourceRect.top;
    const float dstSpanX = destRect.right - destRect.left;
    const float dstSpanY = destRect.bottom - destRect.top;

    if (RectCoords::truncToInt (srcSpanX) == RectCoords::truncToInt (dstSpanX)
         && RectCoords::truncToInt (srcSpanY) == RectCoords::truncToInt (dstSpanY))
    {
        copyRectFrom (self, source, { sourceRect.left, sourceRect.top, sourceRect.left + srcSpanX, sourceRect.top + srcSpanY },
                      destRect.left, destRect.top);
        return true;
    }

    if (type == ResampleType::automatic)
        type = dstSpanX > srcSpanX ? ResampleType::bilinear : ResampleType::areaAverage;

    const int srcCountX = RectCoords::truncToInt (srcSpanX + 1.0f);
    const int srcCountY = RectCoords::truncToInt (srcSpanY + 1.0f);
    const int dstCountX = RectCoords::truncToInt (dstSpanX + 1.0f);
    const int dstCountY = RectCoords::truncToInt (dstSpanY + 1.0f);

    // A destination less than one pixel across has no scale.
    if (dstCountX <= 0 || dstCountY <= 0)
        return true;

    const RgbaJob job { source, self,
                        destinationRange (destRect.left, destRect.right, self.getWidth()),
                        destinationRange (destRect.top, destRect.bottom, self.getHeight()),
                        sourceRect.left, sourceRect.top, destRect.left, destRect.top,
                        static_cast<float> (srcCountX) / static_cast<float> (dstCountX),
                        static_cast<float> (srcCountY) / static_cast<float> (dstCountY) };

    if (job.cols.count() <= 0 || job.rows.count() <= 0)
        return true;

    try
    {
        switch (type)
        {
            case ResampleType::nearest:          return ResampleCore::nearest<4> (job);
            case ResampleType::bilinear:
            case ResampleType::bicubicForMasks:
            case ResampleType::bilinearRgbaOnly: return rgbaBilinear (job, job.src.getHeight(),
                                                                      [&job] (int x) { return linearTap (job.sourceX (x), job.src.getWidth()); }, nullptr);
            case ResampleType::areaAverage:      return ResampleCore::areaAverage<4> (job);
            default:                             return true;
        }
    }
    catch (const std::bad_alloc&)
    {
        PixelLimits::noteFailedAllocation();
        return false;
    }
}

bool resize (KwImageRgbaBytes& self, int width, int height, int type)
{
    if (! PixelLimits::isAcceptableSize (width, height))
        return false;

    KwImageRgbaBytes fresh (width, height);

    if (! fresh.isValid())
        return false;

    if (self.isValid() && type != ResampleType::reallocateOnly)
    {
        if (type == ResampleType::automatic)
            type = width < self.getWidth() ? ResampleType::areaAverage : ResampleType::bilinear;

        if (! resampleRect (fresh, self, self.getFullRect(), fresh.getFullRect(), type))
            return false;
    }

    self.swapPixels (fresh);
    return true;
}

bool scaleToFill (KwImageRgbaBytes& self, const KwFloatRect& target)
{
    if (! self.isValid() || ! RectCoords::isFinite (target))
        return false;

    const int width = RectCoords::truncToInt (target.right - target.left + 1.0f);
    const int height = RectCoords::truncToInt (target.bottom - target.top + 1.0f);

    if (! PixelLimits::isAcceptableSize (width, height))
        return false;

    KwImageRgbaBytes fresh (width, height);

    if (! fresh.isValid())
        return false;

    KwFloatRect cover = self.getFullRect();
    cover.coverAspect (target);

    if (! resampleRect (fresh, self, self.getFullRect(), cover, ResampleType::bilinear))
        return false;

    self.swapPixels (fresh);
    return true;
}

bool resampleAfterPixelStep (KwImageRgbaBytes& self, const KwImageRgbaBytes& source,
                             const std::function<bool (KwImageRgbaBytes&)>& pixelStep)
{
    if (! self.isValid() || ! source.isValid())
        return false;

    const KwFloatRect sourceRect = source.getFullRect(), destRect = self.getFullRect();
    const int srcW = source.getWidth(), srcH = source.getHeight();

    if (self.getWidth() == srcW && self.getHeight() == srcH)
    {
        // Equal sizes copy every pixel: the step runs on self, after the copy.
        if (&self != &source)
        {
            self.copyPixelsFrom (source);
            return pixelStep (self);
        }

        auto copy = source.createCopy();

        if (copy == nullptr || ! pixelStep (*copy))
            return false;

        copyRectFrom (self, *copy, sourceRect, 0.0f, 0.0f);
        return true;
    }

    try
    {
        const RgbaJob full { source, self,
                             destinationRange (destRect.left, destRect.right, self.getWidth()),
                             destinationRange (destRect.top, destRect.bottom, self.getHeight()),
                             0.0f, 0.0f, 0.0f, 0.0f,
                             static_cast<float> (srcW) / static_cast<float> (self.getWidth()),
                             static_cast<float> (srcH) / static_cast<float> (self.getHeight()) };

        // The source rows and columns the taps read, in order, and where each lands in the
        // compact copy.
        auto tapOf = [&full, srcW] (int x) { return linearTap (full.sourceX (x), srcW); };
        std::vector<int> compactColumn (static_cast<std::size_t> (srcW), -1), compactRow (static_cast<std::size_t> (srcH), -1);

        for (int x = full.cols.first; x <= full.cols.last; ++x)
        {
            const LinearTap t = tapOf (x);
            compactColumn[static_cast<std::size_t> (t.i0)] = compactColumn[static_cast<std::size_t> (t.i1)] = 0;
        }

        for (int r = 0; r < full.rows.count(); ++r)
        {
            const LinearTap t = linearTap (full.sourceY (full.rows.first + r), srcH);
            compactRow[static_cast<std::size_t> (t.i0)] = compactRow[static_cast<std::size_t> (t.i1)] = 0;
        }

        std::vector<int> columns, rows;

        for (int x = 0; x < srcW; ++x)
            if (compactColumn[static_cast<std::size_t> (x)] == 0)
            {
                compactColumn[static_cast<std::size_t> (x)] = static_cast<int> (columns.size());
                columns.push_back (x);
            }

        for (int y = 0; y < srcH; ++y)
            if (compactRow[static_cast<std::size_t> (y)] == 0)
            {
                compactRow[static_cast<std::size_t> (y)] = static_cast<int> (rows.size());
                rows.push_back (y);
            }

        auto compactTapOf = [&] (int x)
        {
            LinearTap t = tapOf (x);
            t.i0 = compactColumn[static_cast<std::size_t> (t.i0)];
            t.i1 = compactColumn[static_cast<std::size_t> (t.i1)];
            return t;
        };

        // The compact copy is made, stepped and read in chunks of rows, so that a large reduction
        // (a whole photo to the work size) never holds all the tapped pixels at once and each chunk
        // is read back while it is still in the processor's cache. A chunk holds the compact rows of
        // a run of destination rows; neighbouring chunks may share a row, which is then stepped twice,
        // to the same pixels.
        const int compactWidth = static_cast<int> (columns.size());
        const int chunkRows = std::max (compactChunkMinRows, compactChunkPixels / std::max (1, compactWidth));
        auto compactRowOf = [&] (int destRow, bool upper)
        {
            const LinearTap t = linearTap (full.sourceY (full.rows.first + destRow), srcH);
            return compactRow[static_cast<std::size_t> (upper ? t.i1 : t.i0)];
        };

        for (int first = 0; first < full.rows.count();)
        {
            const int top = compactRowOf (first, false);
            int end = first + 1;

            while (end < full.rows.count() && compactRowOf (end, true) < top + chunkRows)
                ++end;

            const int chunkHeight = compactRowOf (end - 1, true) - top + 1;
            auto chunk = KwImageRgbaBytes::create (compactWidth, chunkHeight);

            if (chunk == nullptr)
                return false;

            const bool copied = ParallelRows::run (chunkHeight, [&] (int, int r0, int r1)
            {
                for (int r = r0; r < r1; ++r)
                {
                    const std::uint32_t* __restrict in = reinterpret_cast<const std::uint32_t*> (source.getRowPointer (rows[static_cast<std::size_t> (top + r)]));
                    std::uint32_t* __restrict out = reinterpret_cast<std::uint32_t*> (chunk->getRowPointer (r));

                    for (int i = 0; i < compactWidth; ++i)
                        out[i] = in[columns[static_cast<std::size_t> (i)]];
                }
            }, bandsFor (chunkHeight, compactWidth));

            if (! copied || ! pixelStep (*chunk))
                return false;

            const RgbaJob job { *chunk, self, full.cols, { full.rows.first + first, full.rows.first + end - 1 },
                                0.0f, 0.0f, 0.0f, 0.0f, full.kx, full.ky };

            if (! rgbaBilinear (job, srcH, compactTapOf, compactRow.data(), top))
                return false;

            first = end;
        }
    }
    catch (const std::bad_alloc&)
    {
        PixelLimits::noteFailedAllocation();
        return false;
    }

    return true;
}
