/*
 * Makes a small JPEG of a picture for use as an Exif thumbnail. encode works out a size that fits
 * maxSide and keeps the proportions, shrinkOntoWhite averages the source pixels into it over
 * white, and the JPEG encoder writes the result to memory. A failure at any step gives an empty
 * block.
 */
#include "imaging/formats/ExifThumbnail.h"

#include "imaging/formats/JpegFormat.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ExifThumbnail
{
namespace
{
    constexpr float thumbnailQuality = 0.75f;

    /** The picture averaged down to width x height, every pixel drawn onto white first. */
    KwRef<KwImageRgbaBytes> shrinkOntoWhite (const KwImageRgbaBytes& picture, int width, int height)
    {
        auto result = KwImageRgbaBytes::create (width, height);

        if (result == nullptr)
            return {};

        // Needs width and height of at least 1 and no larger than the source's, as encode
        // provides. A wider target would leave columns with a count of 0 and so a division by
        // zero.
        const int sourceWidth = picture.getWidth(), sourceHeight = picture.getHeight();
        std::vector<int> columnOf ((std::size_t) sourceWidth);
        std::vector<std::uint32_t> columnCount ((std::size_t) width, 0);

        for (int x = 0; x < sourceWidth; ++x)
        {
            // Five source columns shrunk to two map to 0, 0, 0, 1, 1, with counts 3 and 2. The
            // 64-bit product keeps wide pictures from overflowing.
            columnOf[(std::size_t) x] = (int) ((std::int64_t) x * width / sourceWidth);
            ++columnCount[(std::size_t) columnOf[(std::size_t) x]];
        }

        // One pixel adds up to 255 * 255 = 65025 to a sum, so 32 bits would overflow after about
        // 66,000 pixels.
        std::vector<std::uint64_t> sums ((std::size_t) width * 3);

        for (int ty = 0; ty < height; ++ty)
        {
            const int y0 = (int) ((std::int64_t) ty * sourceHeight / height);
            const int y1 = std::max (y0 + 1, (int) ((std::int64_t) (ty + 1) * sourceHeight / height));
            std::fill (sums.begin(), sums.end(), 0);

            for (int y = y0; y < y1; ++y)
            {
                const std::uint8_t* __restrict src = picture.getRowPointer (y);

                for (int x = 0; x < sourceWidth; ++x, src += 4)
                {
                    // Byte 0 is the alpha, and the colours are not premultiplied. The sums stay
                    // scaled by 255 until the division: a colour of 200 at alpha 128 adds 25600 +
                    // 32385 = 57985, which comes out as 227.
                    const std::uint32_t a = src[0], white = 255u * (255u - a);
                    auto* sum = sums.data() + (std::size_t) columnOf[(std::size_t) x] * 3;
                    sum[0] += src[1] * a + white;
                    sum[1] += src[2] * a + white;
                    sum[2] += src[3] * a + white;
                }
            }

            std::uint8_t* __restrict dest = result->getRowPointer (ty);

            for (int tx = 0; tx < width; ++tx, dest += 4)
            {
                // Pixels covered times 255; adding half of it below rounds to the nearest value.
                const std::uint64_t divisor = (std::uint64_t) columnCount[(std::size_t) tx] * (std::uint64_t) (y1 - y0) * 255u;
                const auto* sum = sums.data() + (std::size_t) tx * 3;
                dest[0] = 255;

                for (int c = 0; c < 3; ++c)
                    dest[c + 1] = (std::uint8_t) ((sum[c] + divisor / 2) / divisor);
            }
        }

        return result;
    }
}

juce::MemoryBlock encode (const KwImageRgbaBytes& picture)
{
    if (! picture.isValid())
        return {};

    const int w = picture.getWidth(), h = picture.getHeight();
    const int longest = std::max (w, h);
    // Rounds to the nearest: 4000 x 3000 gives 160 x 120. A very thin picture such as 1000 x 1
    // would round to a height of 0, so each side is held at 1 or more.
    const int width = longest <= maxSide ? w : std::max (1, (int) (((std::int64_t) w * maxSide + longest / 2) / longest));
    const int height = longest <= maxSide ? h : std::max (1, (int) (((std::int64_t) h * maxSide + longest / 2) / longest));

    const auto small = shrinkOntoWhite (picture, width, height);

    if (small == nullptr)
        return {};

    juce::MemoryOutputStream out;
    JPEGImageFormat jpeg;
    jpeg.setQuality (thumbnailQuality);
    jpeg.setWritesJfifHeader (false);

    if (! jpeg.writePicture (*small, {}, out))
        return {};

    return out.getMemoryBlock();
}
}
