/*
 * Draws an octagon mask pixel by pixel and keeps one shared copy behind a lock.
 */
#include "layers/OctagonBrush.h"

#include <mutex>

KwRef<KwImageAlphaByte> createOctagonBrush()
{
    constexpr int side = 500;
    // A regular octagon in a square of side a cuts a / (2 + sqrt 2) off each corner.
    constexpr double cut = side / 3.414213562373095;

    auto brush = KwImageAlphaByte::create (side, side);

    if (brush == nullptr)
        return nullptr;

    for (int y = 0; y < side; ++y)
    {
        std::uint8_t* __restrict row = brush->getRowPointer (y);
        const double cy = y + 0.5;

        for (int x = 0; x < side; ++x)
        {
            const double cx = x + 0.5;
            // Each test cuts one corner, measured from the pixel's centre. In row 0, x = 145 gives
            // 146.0, below the cut of about 146.45, and x = 146 gives 147.0, so white runs from
            // 146 to 353.
            const bool inside = cx + cy >= cut
                             && (side - cx) + cy >= cut
                             && cx + (side - cy) >= cut
                             && (side - cx) + (side - cy) >= cut;
            row[x] = inside ? 255 : 0;
        }
    }

    return brush;
}

KwRef<KwImageAlphaByte> sharedOctagonBrush()
{
    static std::mutex lock;
    static KwRef<KwImageAlphaByte> brush;

    // Held over both check and creation, so threads arriving together don't each draw a brush.
    const std::lock_guard<std::mutex> guard (lock);

    if (brush == nullptr)
        brush = createOctagonBrush();

    return brush;
}
