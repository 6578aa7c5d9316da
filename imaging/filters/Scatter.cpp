#include "imaging/filters/Scatter.h"

#include "imaging/pixels/ParallelRows.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int minimumChunkRows = 64;

    void scatterChunk (KwImageAlphaByte& mask, float distance, RenderRandom random, int y0, int y1) noexcept
    {
        const int width = mask.getWidth(), height = mask.getHeight();
        constexpr double pi = 3.14159265358979323846;

        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* __restrict row = mask.getRowPointer (y);

            for (int x = 0; x < width; ++x)
            {
                const float a = random.nextUnitFloat();
                const float b = random.nextUnitFloat();
                const float c = random.nextUnitFloat();
                const float angle = static_cast<float> (static_cast<double> (a) * 2.0 * pi - pi);
                const float dx = std::floor (std::sin (angle) * (2.0f * distance * b - distance));
                const float dy = std::floor (std::cos (angle) * (2.0f * distance * c - distance));
                const double tx = static_cast<double> (x) + static_cast<double> (dx);
                const double ty = static_cast<double> (y) + static_cast<double> (dy);

                if (tx >= 0.0 && tx < static_cast<double> (width) && ty >= 0.0 && ty < static_cast<double> (height))
                    mask.getRowPointer (static_cast<int> (ty))[static_cast<int> (tx)] = row[x];
            }
        }
    }
}

void scatterRandomly (KwImageAlphaByte& mask, float distance, RenderRandom& random, int numBands)
{
    const RenderRandom streams (random.nextBits());

    if (! mask.isValid() || ! std::isfinite (distance))
        return;

    const int height = mask.getHeight();

    // A move reaches at most ceil(|D|) rows; chunks of more than twice that keep the writes of
    // two same-parity chunks apart, since an odd chunk always lies between them.
    const double reach = std::ceil (std::fabs (static_cast<double> (distance))) + 1.0;
    const int chunkRows = reach * 2.0 + 1.0 >= static_cast<double> (height)
                              ? height
                              : std::max (minimumChunkRows, static_cast<int> (reach) * 2 + 1);
    const int numChunks = (height + chunkRows - 1) / chunkRows;

    for (int parity = 0; parity < 2; ++parity)
    {
        const int count = (numChunks - parity + 1) / 2;

        ParallelRows::run (count, [&] (int, int i0, int i1)
        {
            for (int i = i0; i < i1; ++i)
            {
                const int chunk = parity + 2 * i;
                const int y0 = chunk * chunkRows;
                scatterChunk (mask, distance, streams.stream (static_cast<std::uint64_t> (chunk)), y0, std::min (height, y0 + chunkRows));
            }
        }, numBands);
    }
}
