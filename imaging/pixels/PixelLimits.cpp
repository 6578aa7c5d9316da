#include "imaging/pixels/PixelLimits.h"

namespace PixelLimits
{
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
    if (bytesPerPixel <= 0 || ! isAcceptableSize (width, height))
        return false;

    bytesOut = static_cast<std::size_t> (width * height * bytesPerPixel);
    return true;
}
}
