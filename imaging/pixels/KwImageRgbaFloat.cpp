/*
 * Sets up float pictures on a new zeroed buffer or a caller's buffer, and frees only the former.
 */
#include "imaging/pixels/KwImageRgbaFloat.h"

#include "imaging/pixels/PixelLimits.h"

#include <new>

KwImageRgbaFloat::KwImageRgbaFloat (int w, int h)
{
    if (! PixelLimits::isAcceptableSize (w, h))
        return;

    const std::size_t count = static_cast<std::size_t> (w) * static_cast<std::size_t> (h) * floatsPerPixel;
    pixels = new (std::nothrow) float[count]();

    if (pixels != nullptr)
    {
        width = w;
        height = h;
        owned = true;
    }
}

// The pixels member is declared first and so initialised first, which lets width and height test
// it; bad arguments give an empty picture.
KwImageRgbaFloat::KwImageRgbaFloat (float* buffer, int w, int h) noexcept
    : pixels (buffer != nullptr && w > 0 && h > 0 ? buffer : nullptr),
      width (pixels != nullptr ? w : 0),
      height (pixels != nullptr ? h : 0)
{
}

KwImageRgbaFloat::~KwImageRgbaFloat()
{
    if (owned)
        delete[] pixels;
}
