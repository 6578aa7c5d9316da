#include "imaging/pixels/PixelLimits.h"

#include <atomic>
#include <cstdlib>

namespace PixelLimits
{
namespace
{
    std::atomic<int> refusalsLeft { 0 };
    std::atomic<int> passesLeft { 0 };

    /** Counts one allocation against a test's request; true when this one must be refused. */
    bool consumeRefusal() noexcept
    {
        // The common case: nobody asked, one relaxed load.
        if (refusalsLeft.load (std::memory_order_relaxed) <= 0)
            return false;

        for (int p = passesLeft.load(); p > 0;)
            if (passesLeft.compare_exchange_weak (p, p - 1))
                return false;

        for (int r = refusalsLeft.load(); r > 0;)
            if (refusalsLeft.compare_exchange_weak (r, r - 1))
                return true;

        return false;
    }
}

bool isAcceptableSize (std::int64_t width, std::int64_t height) noexcept
{
    if (width <= 0 || height <= 0)
        return false;

    // Both factors fit in 63 bits only when each is below maxPixels, so test that first.
    if (width > maxPixels || height > maxPixels)
        return false;

    return width * height <= maxPixels;
}

bool checkedByteCount (std::int64_t width, std::int64_t height, int bytesPerPixel, std::size_t& bytesOut) noexcept
{
    if (bytesPerPixel <= 0 || ! isAcceptableSize (width, height) || consumeRefusal())
        return false;

    bytesOut = static_cast<std::size_t> (width * height * bytesPerPixel);
    return true;
}

std::uint8_t* allocateZeroed (std::int64_t width, std::int64_t height, int bytesPerPixel, std::size_t& bytesOut) noexcept
{
    if (! checkedByteCount (width, height, bytesPerPixel, bytesOut))
        return nullptr;

    // calloc: big zeroed buffers come straight from the kernel's zero pages.
    return static_cast<std::uint8_t*> (std::calloc (bytesOut, 1));
}

void refuseAllocations (int count, int allowedFirst) noexcept
{
    refusalsLeft.store (0);
    passesLeft.store (allowedFirst > 0 ? allowedFirst : 0);
    refusalsLeft.store (count > 0 ? count : 0);
}

int pendingRefusals() noexcept
{
    return refusalsLeft.load();
}
}
