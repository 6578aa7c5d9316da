/*
 * Adds each incoming row into one line of per-column sums and, when the last row of a run arrives,
 * divides those sums into a destination row. addRow drives this: rowRunEnd tells it where the
 * current run closes, and emitRow writes row rowOut and clears the sums for the next run. runStart
 * and rowOut therefore move on only after the write.
 */
#include "imaging/filters/RowBoxReducer.h"

#include <algorithm>

RowBoxReducer::RowBoxReducer (int sourceWidthToUse, int sourceHeightToUse, KwImageRgbaBytes& destinationToFill)
    : sourceWidth (sourceWidthToUse), sourceHeight (sourceHeightToUse), destination (destinationToFill)
{
    const int width = destination.getWidth();
    jassert (width > 0 && width <= sourceWidth && destination.getHeight() <= sourceHeight);

    columnEnds.resize ((std::size_t) std::max (0, width));
    sums.assign ((std::size_t) std::max (0, width) * 4, 0);

    // With 10 source and 4 destination columns the ends are 2, 5, 7 and 10. The 64-bit product
    // keeps wide pictures from overflowing.
    for (int i = 0; i < width; ++i)
        columnEnds[(std::size_t) i] = (int) ((std::int64_t) (i + 1) * sourceWidth / width);
}

int RowBoxReducer::rowRunEnd (int y) const noexcept
{
    return (int) ((std::int64_t) (y + 1) * sourceHeight / destination.getHeight());
}

void RowBoxReducer::addRow (const std::uint8_t* row) noexcept
{
    if (rowsIn >= sourceHeight || rowOut >= destination.getHeight())
        return;

    const int width = destination.getWidth();
    const int* __restrict ends = columnEnds.data();
    std::uint64_t* __restrict sum = sums.data();
    const std::uint8_t* __restrict s = row;
    int x = 0;

    for (int i = 0; i < width; ++i, sum += 4)
    {
        for (const int end = ends[i]; x < end; ++x, s += 4)
        {
            sum[0] += s[0];
            sum[1] += s[1];
            sum[2] += s[2];
            sum[3] += s[3];
        }
    }

    ++rowsIn;

    if (rowsIn == rowRunEnd (rowOut))
    {
        emitRow (rowsIn - runStart);
        runStart = rowsIn;
        ++rowOut;
    }
}

void RowBoxReducer::emitRow (int rowCount) noexcept
{
    const int width = destination.getWidth();
    const int* __restrict ends = columnEnds.data();
    std::uint64_t* __restrict sum = sums.data();
    std::uint8_t* __restrict d = destination.getRowPointer (rowOut);
    int columnStart = 0;

    for (int i = 0; i < width; ++i, sum += 4, d += 4)
    {
        const auto count = (std::uint64_t) (ends[i] - columnStart) * (std::uint64_t) rowCount;
        columnStart = ends[i];

        for (int c = 0; c < 4; ++c)
        {
            // Adding half the count first rounds to nearest: a sum of 10 over 4 pixels gives (10 +
            // 2) / 4 = 3.
            d[c] = (std::uint8_t) ((sum[c] + count / 2) / count);
            sum[c] = 0;
        }
    }
}
