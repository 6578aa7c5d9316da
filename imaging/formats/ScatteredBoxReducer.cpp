/*
 * Averages source pixels that come in scattered order into a smaller picture. create() sizes the
 * destination, addPixels() adds each pixel to the running sums of its box, and finish() divides
 * the sums by the box areas. When no shrinking is needed, the pixels go straight into the
 * destination and no sums exist. Each source pixel should be added once: a second time counts
 * double in the sums, but merely overwrites at the same size.
 */
#include "imaging/formats/ScatteredBoxReducer.h"

#include "imaging/formats/ReducedDecode.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace
{
    /** The run of n runs over length that holds position p: the largest i with
        i x length / n <= p (see the class notes).
    */
    int runOf (std::int64_t p, std::int64_t length, std::int64_t n) noexcept
    {
        // Run i starts at or before p exactly when i x length < (p + 1) x n, hence the - 1 before
        // dividing. With length 10 and n 3 the runs start at 0, 3 and 6: p = 5 gives 17 / 10 = 1,
        // p = 6 gives 20 / 10 = 2.
        return (int) (((p + 1) * n - 1) / length);
    }

    /** Where run i of n runs over length starts. */
    std::int64_t runStart (std::int64_t i, std::int64_t length, std::int64_t n) noexcept
    {
        return i * length / n;
    }
}

// Members are built in the order the class declares them, so width and height read the parameter
// before destination moves it away, and sameSize is known before sums is sized.
ScatteredBoxReducer::ScatteredBoxReducer (int sourceWidthToUse, int sourceHeightToUse, KwRef<KwImageRgbaBytes> destinationToFill)
    : sourceWidth (sourceWidthToUse), sourceHeight (sourceHeightToUse),
      width (destinationToFill->getWidth()), height (destinationToFill->getHeight()), destination (std::move (destinationToFill)),
      sameSize (width == sourceWidth && height == sourceHeight),
      sums (sameSize ? 0 : (std::size_t) width * (std::size_t) height * 4, 0),
      rowToFill ((std::size_t) sourceWidth * 4)
{
}

std::unique_ptr<ScatteredBoxReducer> ScatteredBoxReducer::create (int sourceWidth, int sourceHeight, int maxEdge)
{
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return {};

    const auto size = ReducedDecode::reducedSize (sourceWidth, sourceHeight, maxEdge);
    auto destination = KwImageRgbaBytes::create (size.x, size.y);

    if (destination == nullptr)
        return {};

    // The two vectors are allocated in the constructor; running out of memory there becomes the
    // same null as a failed destination.
    try
    {
        return std::unique_ptr<ScatteredBoxReducer> (new ScatteredBoxReducer (sourceWidth, sourceHeight, std::move (destination)));
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}

void ScatteredBoxReducer::addPixels (int y, int x, int step, const std::uint8_t* pixels, int count) noexcept
{
    if (y < 0 || y >= sourceHeight || x < 0 || step < 1 || count <= 0 || x >= sourceWidth)
        return;

    // Keeps only the pixels that fall inside the row: 10 columns from x = 1 at step 2 leave 8 / 2
    // + 1 = 5, at columns 1, 3, 5, 7 and 9.
    count = (int) std::min<std::int64_t> (count, ((std::int64_t) sourceWidth - 1 - x) / step + 1);
    const std::uint8_t* __restrict p = pixels;

    if (sameSize)
    {
        std::uint8_t* __restrict d = destination->getRowPointer (y) + (std::size_t) x * 4;

        for (; count > 0; --count, p += 4, d += (std::size_t) step * 4)
            std::memcpy (d, p, 4);

        return;
    }

    int column = runOf (x, sourceWidth, width);
    auto columnEnd = runStart (column + 1, sourceWidth, width);
    std::uint64_t* __restrict sum = sums.data() + ((std::size_t) runOf (y, sourceHeight, height) * (std::size_t) width
                                                   + (std::size_t) column) * 4;

    for (std::int64_t at = x; count > 0; --count, at += step, p += 4)
    {
        // A loop rather than a test, because a step wider than a box can pass over several. It
        // cannot run past the last box, whose end is sourceWidth, as count was clipped above.
        while (at >= columnEnd)
        {
            ++column;
            sum += 4;
            columnEnd = runStart (column + 1, sourceWidth, width);
        }

        sum[0] += p[0];
        sum[1] += p[1];
        sum[2] += p[2];
        sum[3] += p[3];
    }
}

KwRef<KwImageRgbaBytes> ScatteredBoxReducer::finish (bool opaque) noexcept
{
    for (int j = 0; j < height; ++j)
    {
        std::uint8_t* __restrict d = destination->getRowPointer (j);

        if (! sameSize)
        {
            const auto rows = (std::uint64_t) (runStart (j + 1, sourceHeight, height) - runStart (j, sourceHeight, height));
            const std::uint64_t* __restrict sum = sums.data() + (std::size_t) j * (std::size_t) width * 4;

            for (int i = 0; i < width; ++i)
            {
                // The full area of the box, however many pixels were added. It is never 0, since
                // reducedSize() gives no side longer than the source's.
                const auto count = rows * (std::uint64_t) (runStart (i + 1, sourceWidth, width) - runStart (i, sourceWidth, width));

                // Half the count rounds halves up: a sum of 10 over 4 pixels gives (10 + 2) / 4 =
                // 3.
                for (int c = 0; c < 4; ++c)
                    *d++ = (std::uint8_t) ((*sum++ + count / 2) / count);
            }

            // The loop above left d at the row's end, and the alpha pass needs its start.
            d = destination->getRowPointer (j);
        }

        if (opaque)
            for (int i = 0; i < width; ++i)
                d[i * 4] = 255;
    }

    // Gives up the reducer's own reference, so this must be the last call on the object.
    return std::move (destination);
}
