#pragma once

#include <cstddef>
#include <cstdint>

/** The one limit on picture sizes that every buffer allocation goes through.

    Sizes read from files are hostile: they are checked here, in 64-bit arithmetic,
    before anything is allocated.
*/
namespace PixelLimits
{
    /** The largest picture any buffer may hold: 2^28 pixels (a 16384 x 16384 picture). */
    constexpr std::int64_t maxPixels = std::int64_t (1) << 28;

    /** Computes the byte size of a width x height buffer of bytesPerPixel-byte pixels.

        @param width          picture width in pixels
        @param height         picture height in pixels
        @param bytesPerPixel  bytes a pixel (1 for masks, 4 for RGBA)
        @param bytesOut       receives width x height x bytesPerPixel when the size is accepted
        @returns false when width or height is <= 0, or width x height exceeds maxPixels
    */
    bool checkedByteCount (std::int64_t width, std::int64_t height, int bytesPerPixel, std::size_t& bytesOut) noexcept;

    /** True when width x height is an acceptable picture size (both > 0, at most maxPixels). */
    bool isAcceptableSize (std::int64_t width, std::int64_t height) noexcept;
}
