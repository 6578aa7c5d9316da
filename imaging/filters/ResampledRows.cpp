/*
 * Produces the rows of a resized and optionally mirrored RGBA picture on request, without building
 * the whole picture. The constructor picks copying, bilinear sampling or area averaging, and
 * segment then makes part of one row, with row as the shortcut for a full one. What changes
 * between calls is kept in the Cursor: the column taps for the current segment, the output buffer
 * and rows kept for reuse. Asking for the same columns on successive rows is therefore cheap,
 * while switching columns rebuilds the taps and drops the kept rows.
 */
#include "imaging/filters/ResampledRows.h"

#include <algorithm>
#include <cstring>

ResampledRows::ResampledRows (const KwImageRgbaBytes& sourceToUse, int newWidth, int newHeight, bool flipH, bool flipV)
    : source (sourceToUse), width (newWidth), height (newHeight), flipHorizontal (flipH), flipVertical (flipV)
{
    const int srcW = source.getWidth(), srcH = source.getHeight();

    // As resize: equal sizes copy; otherwise a narrower picture averages areas and any other
    // change samples bilinearly, at the scale source count / destination count.
    if (srcW == width && srcH == height)
        return;

    // Width alone decides: 100 x 50 to 200 x 25 is bilinear although the height shrinks, with kx =
    // 0.5 and ky = 2.
    mode = width < srcW ? Mode::areaAverage : Mode::bilinear;
    kx = static_cast<float> (srcW) / static_cast<float> (width);
    ky = static_cast<float> (srcH) / static_cast<float> (height);
}

ResampledRows::Cursor::Cursor (const ResampledRows& rows)
    : out (static_cast<std::size_t> (std::min (rows.width, maxSegment)) * 4 * (rows.mode == Mode::areaAverage ? keptSegments : 1)),
      pair (rows.mode == Mode::bilinear ? std::min (rows.width, maxSegment) : 0)
{
    // Prepares the first segment up front, so a caller that stays on these columns finds its taps
    // ready.
    rows.serveColumns (*this, 0, std::min (rows.width, maxSegment));
}

void ResampledRows::serveColumns (Cursor& cursor, int first, int count) const
{
    if (cursor.first == first && cursor.count == count)
        return;

    // A mirrored row is the row made from the mirrored taps.
    const int srcW = source.getWidth();
    // Mirroring happens only in this mapping: with width 10, output column 0 uses the tap of
    // column 9. The area bounds below still run from x to x + 1, so they stay in ascending order.
    auto columnAt = [this] (int i) { return flipHorizontal ? width - 1 - i : i; };

    if (mode == Mode::bilinear)
    {
        std::vector<ResampleCore::LinearTap> taps (static_cast<std::size_t> (count));

        for (int i = 0; i < count; ++i)
            taps[static_cast<std::size_t> (i)] = ResampleCore::linearTap (sourceX (columnAt (first + i)), srcW);

        cursor.linearColumns.reset();
        cursor.linearColumns.emplace (std::move (taps), srcW);
        // The mixed rows held by the pair were made with the old column taps and cannot be used
        // for the new segment.
        cursor.pair.restart (count);
    }
    else if (mode == Mode::areaAverage)
    {
        cursor.areaColumns.resize (static_cast<std::size_t> (count));

        for (int i = 0; i < count; ++i)
        {
            const int x = columnAt (first + i);
            cursor.areaColumns[static_cast<std::size_t> (i)] = ResampleCore::areaTap (sourceX (x), sourceX (x + 1), srcW);
        }
    }

    cursor.first = first;
    cursor.count = count;

    // Kept averages are looked up by their vertical tap alone, so they must be forgotten when the
    // columns change; otherwise a row of the previous segment would be returned.
    for (auto& tap : cursor.outTap)
        tap.reset();
}

const std::uint8_t* ResampledRows::row (int y, Cursor& cursor) const
{
    // The cursor's buffer holds at most maxSegment pixels, so wider pictures have to be fetched in
    // pieces through segment.
    jassert (width <= maxSegment);
    return segment (y, 0, width, cursor);
}

const std::uint8_t* ResampledRows::segment (int y, int first, int count, Cursor& cursor) const
{
    jassert (first >= 0 && count >= 1 && count <= maxSegment && first + count <= width);

    // Flipped before any mapping to the source, so all three modes mirror alike: with height 10,
    // row 0 becomes row 9.
    if (flipVertical)
        y = height - 1 - y;

    std::uint8_t* out = cursor.out.data();

    switch (mode)
    {
        case Mode::copy:
        {
            const auto* s = reinterpret_cast<const std::uint32_t*> (source.getRowPointer (y));

            // Points straight into the source's own pixels, so the caller must treat it as
            // read-only. The other paths return memory inside the cursor, which later calls with
            // that cursor may overwrite.
            if (! flipHorizontal)
                return reinterpret_cast<const std::uint8_t*> (s + first);

            // Pixels first.. of the mirrored row are the source's from width - 1 - first down.
            const auto* end = s + (width - first);
            // With width 10, first 2 and count 3, end is s + 8 and the source pixels 7, 6 and 5
            // are written in that order. Whole 32-bit pixels are reversed, so the channel order
            // inside each one is kept.
            std::reverse_copy (end - count, end, reinterpret_cast<std::uint32_t*> (out));
            return out;
        }

        case Mode::bilinear:
            serveColumns (cursor, first, count);
            cursor.pair.mixInto (ResampleCore::linearTap (sourceY (y), source.getHeight()), out,
                                 [&cursor, this] (int sourceRow, std::uint8_t* mixed)
                                 {
                                     cursor.linearColumns->mix (source.getRowPointer (sourceRow), mixed);
                                 });
            return out;

        case Mode::areaAverage:
        {
            // Has to come before the search below, since it clears the kept taps when the columns
            // differ.
            serveColumns (cursor, first, count);
            const auto ty = ResampleCore::areaTap (sourceY (y), sourceY (y + 1), source.getHeight());

            // The slot size follows the full segment and not count, so a shorter last segment
            // leaves the slots where they are.
            const std::size_t segmentBytes = static_cast<std::size_t> (std::min (width, maxSegment)) * 4;

            // With the columns unchanged, an equal vertical tap means identical output, so the
            // finished segment is returned without averaging again.
            for (int k = 0; k < Cursor::keptSegments; ++k)
                if (cursor.outTap[k] && *cursor.outTap[k] == ty)
                    return out + segmentBytes * static_cast<std::size_t> (k);

            // Slots are refilled in turn, so the one overwritten is the one filled longest ago.
            const int k = cursor.nextKept;
            cursor.nextKept = (k + 1) % Cursor::keptSegments;
            ResampleCore::areaAverageRow<4> (source, cursor.areaColumns.data(), count, ty, out + segmentBytes * static_cast<std::size_t> (k));
            cursor.outTap[k] = ty;
            return out + segmentBytes * static_cast<std::size_t> (k);
        }
    }

    return out;
}
