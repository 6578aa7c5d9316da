/*
 * Converts rows of pixels between straight alpha-first bytes and the framework's blue-first
 * memory, and serves whole pictures to a writer row by row. The conversions keep no state, and
 * those that read an alpha channel turn a fully transparent pixel into four zero bytes. Both
 * sources fill in the size and alpha flag that their base class reports. One then answers a row
 * request with a pointer into its picture, while the other picks a conversion by pixel format and
 * fills the caller's scratch.
 */
#include "imaging/formats/PixelRows.h"

namespace PixelRows
{
void frameworkArgbToStraight (const std::uint8_t* __restrict src, std::uint8_t* __restrict dest, int width) noexcept
{
    for (int x = 0; x < width; ++x, src += 4, dest += 4)
    {
        const int a = src[3];

        if (a == 0)
        {
            dest[0] = dest[1] = dest[2] = dest[3] = 0;
        }
        else if (a == 255)
        {
            dest[0] = 255;
            dest[1] = src[2];
            dest[2] = src[1];
            dest[3] = src[0];
        }
        else
        {
            dest[0] = (std::uint8_t) a;
            // The clamp matters when a colour exceeds its alpha: 120 at alpha 100 gives 306, which
            // would wrap in a byte. Colour 64 at alpha 128 gives 127.
            dest[1] = (std::uint8_t) juce::jmin (255, src[2] * 255 / a);
            dest[2] = (std::uint8_t) juce::jmin (255, src[1] * 255 / a);
            dest[3] = (std::uint8_t) juce::jmin (255, src[0] * 255 / a);
        }
    }
}

void straightToFrameworkArgb (const std::uint8_t* src, std::uint8_t* dest, int width) noexcept
{
    for (int x = 0; x < width; ++x, src += 4, dest += 4)
    {
        // All four bytes are read before any is written, so src and dest can be the same row.
        const int a = src[0], r = src[1], g = src[2], b = src[3];

        if (a == 0)
        {
            dest[0] = dest[1] = dest[2] = dest[3] = 0;
        }
        else if (a == 255)
        {
            // The rounding below would turn an opaque 255 into (255 * 255 + 127) >> 8 = 254, so
            // opaque pixels are copied.
            dest[0] = (std::uint8_t) b;
            dest[1] = (std::uint8_t) g;
            dest[2] = (std::uint8_t) r;
            dest[3] = 255;
        }
        else
        {
            dest[0] = (std::uint8_t) ((b * a + 127) >> 8);
            dest[1] = (std::uint8_t) ((g * a + 127) >> 8);
            dest[2] = (std::uint8_t) ((r * a + 127) >> 8);
            dest[3] = (std::uint8_t) a;
        }
    }
}

void frameworkRgbToStraight (const std::uint8_t* __restrict src, std::uint8_t* __restrict dest, int width) noexcept
{
    for (int x = 0; x < width; ++x, src += 3, dest += 4)
    {
        dest[0] = 255;
        dest[1] = src[2];
        dest[2] = src[1];
        dest[3] = src[0];
    }
}

void straightToFrameworkRgb (const std::uint8_t* __restrict src, std::uint8_t* __restrict dest, int width) noexcept
{
    for (int x = 0; x < width; ++x, src += 4, dest += 3)
    {
        dest[0] = src[3];
        dest[1] = src[2];
        dest[2] = src[1];
    }
}

void clearTransparentPixels (std::uint8_t* row, int width) noexcept
{
    for (int x = 0; x < width; ++x, row += 4)
        if (row[0] == 0)
            row[1] = row[2] = row[3] = 0;
}

//==============================================================================
PictureSource::PictureSource (const KwImageRgbaBytes& pictureToUse, bool withAlpha)
    : picture (pictureToUse)
{
    width = picture.getWidth();
    height = picture.getHeight();
    alpha = withAlpha;
}

const std::uint8_t* PictureSource::getRow (int y, std::uint8_t*) noexcept
{
    // Scratch stays untouched; the picture is held by reference and must outlive this source and
    // its row pointers.
    return picture.getRowPointer (y);
}

FrameworkImageSource::FrameworkImageSource (const juce::Image& image)
    : bitmap (image, juce::Image::BitmapData::readOnly)
{
    width = image.getWidth();
    height = image.getHeight();
    // A single-channel picture counts as having alpha, since getRow() puts its channel there.
    alpha = bitmap.pixelFormat != juce::Image::RGB;
}

const std::uint8_t* FrameworkImageSource::getRow (int y, std::uint8_t* scratch) noexcept
{
    const std::uint8_t* in = bitmap.getLinePointer (y);

    if (bitmap.pixelFormat == juce::Image::RGB && bitmap.pixelStride == 3)
    {
        frameworkRgbToStraight (in, scratch, width);
    }
    else if (bitmap.pixelFormat == juce::Image::ARGB && bitmap.pixelStride == 4)
    {
        frameworkArgbToStraight (in, scratch, width);
    }
    else
    {
        // Single channel: white with the channel as alpha (what the framework's own conversion
        // to ARGB gives once un-premultiplied).
        std::uint8_t* d = scratch;

        for (int x = 0; x < width; ++x, in += bitmap.pixelStride, d += 4)
        {
            const std::uint8_t a = *in;
            d[0] = a;
            // A channel value of 128 gives 128, 255, 255, 255.
            d[1] = d[2] = d[3] = a == 0 ? 0 : 255;
        }
    }

    return scratch;
}
}
