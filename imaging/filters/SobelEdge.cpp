/*
 * Computes each output row from three input rows in parallel bands, reading from a private copy
 * when source and output are the same object, since a band would otherwise read rows already
 * overwritten with edges.
 */
#include "imaging/filters/SobelEdge.h"

#include "imaging/pixels/ParallelRows.h"

#include <cstdlib>
#include <cstring>

bool sobelEdgeMagnitude (const KwImageAlphaByte& source, KwImageAlphaByte& output, int numBands)
{
    const int width = source.getWidth(), height = source.getHeight();

    if (! source.isValid() || ! output.isValid() || output.getWidth() != width || output.getHeight() != height)
        return false;

    KwRef<KwImageAlphaByte> copy;

    if (&source == &output)
    {
        copy = source.createCopy();

        if (! copy)
            return false;
    }

    const KwImageAlphaByte& in = copy ? *copy : source;

    ParallelRows::run (height, [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* __restrict out = output.getRowPointer (y);

            // With fewer than three columns no pixel has a neighbour on both sides, so the whole
            // row is border.
            if (y == 0 || y == height - 1 || width < 3)
            {
                std::memset (out, 0, static_cast<std::size_t> (width));
                continue;
            }

            const std::uint8_t* __restrict above = in.getRowPointer (y - 1);
            const std::uint8_t* __restrict mid = in.getRowPointer (y);
            const std::uint8_t* __restrict below = in.getRowPointer (y + 1);

            out[0] = 0;
            out[width - 1] = 0;

            for (int x = 1; x < width - 1; ++x)
            {
                const int gy = (below[x - 1] + 2 * below[x] + below[x + 1]) - (above[x - 1] + 2 * above[x] + above[x + 1]);
                const int gx = (above[x - 1] + 2 * mid[x - 1] + below[x - 1]) - (above[x + 1] + 2 * mid[x + 1] + below[x + 1]);
                const int g = std::abs (gx) + std::abs (gy);
                // The sum can far exceed a byte, so it is clamped before narrowing: |gx| = 200 and
                // |gy| = 100 give 255, where a bare cast of 300 would give 44.
                out[x] = static_cast<std::uint8_t> (g < 255 ? g : 255);
            }
        }
    }, numBands);

    return true;
}
