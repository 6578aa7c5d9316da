/*
 * Computes the paint-area filter directly, as the expected result for the tests. For each pixel,
 * filterRows sorts the neighbours under the footprint into 256 luminance bins, and pick turns the
 * counts and colour sums into one colour that leans strongly towards the fullest bin.
 * filterTwoParts runs filterRows on two overlapping halves and joins the results.
 */
#include "imaging/filters/PaintAreaFilterReference.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace PaintAreaReference
{
void pick (const std::int32_t* counts, const std::int32_t* sumRed, const std::int32_t* sumGreen,
           const std::int32_t* sumBlue, std::uint8_t* pixel)
{
    int m = 1;

    for (int i = 0; i < 256; ++i)
        m = std::max (m, static_cast<int> (counts[i]));

    // The tiny start value keeps an empty histogram from dividing 0 by 0, so it gives black. It
    // also pulls a single full bin just below its value: 255 / 1.000001 truncates to 254.
    float total = 0.000001f, red = 0.0f, green = 0.0f, blue = 0.0f;

    for (int i = 0; i < 256; ++i)
    {
        float w = 0.0f;

        if (counts[i] > 0)
        {
            // Relative to the fullest bin, so weights stay within 0..1 and that bin weighs 1. Half
            // its count gives 0.5^8 = 1/256.
            w = static_cast<float> (counts[i]) / static_cast<float> (m);
            w = w * w;
            w = w * w;
            w = w * w;
        }

        total += w;

        if (counts[i] > 0)
        {
            // Sum divided by count is the bin's mean colour, here scaled by the bin's weight.
            red   += static_cast<float> (sumRed[i]) * w / static_cast<float> (counts[i]);
            green += static_cast<float> (sumGreen[i]) * w / static_cast<float> (counts[i]);
            blue  += static_cast<float> (sumBlue[i]) * w / static_cast<float> (counts[i]);
        }
    }

    auto channel = [total] (float v)
    {
        const int c = static_cast<int> (v / total);
        return static_cast<std::uint8_t> (std::min (255, std::max (0, c)));
    };

    // Byte 0, the alpha, is left as it was.
    pixel[1] = channel (red);
    pixel[2] = channel (green);
    pixel[3] = channel (blue);
}

void filterRows (KwImageRgbaBytes& image, const KwImageAlphaByte& footprint)
{
    const int w = image.getWidth(), h = image.getHeight();
    const int n = footprint.getWidth() - 1, r = n / 2;

    // Windows must read unfiltered pixels, while the results go straight into the image.
    KwImageRgbaBytes copy (image);
    std::vector<int> lum (static_cast<std::size_t> (w) * static_cast<std::size_t> (h));

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const std::uint8_t* p = copy.getRowPointer (y) + x * 4;
            // The factors add up to 1, so the truncated value fits the 256 bins.
            lum[static_cast<std::size_t> (y * w + x)] = static_cast<int> (0.2126 * p[1] + 0.7152 * p[2] + 0.0722 * p[3]);
        }

    std::int32_t counts[256], sr[256], sg[256], sb[256];

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            std::memset (counts, 0, sizeof (counts));
            std::memset (sr, 0, sizeof (sr));
            std::memset (sg, 0, sizeof (sg));
            std::memset (sb, 0, sizeof (sb));

            // The window is clipped at the picture's edges, not filled with repeated border
            // pixels. It spans 2r + 1 pixels: a footprint 12 wide gives n = 11, r = 5 and offsets
            // 0..10, leaving its last row and column unread.
            for (int yy = std::max (0, y - r); yy <= std::min (h - 1, y + r); ++yy)
                for (int xx = std::max (0, x - r); xx <= std::min (w - 1, x + r); ++xx)
                {
                    if (footprint.getRowPointer (yy - y + r)[xx - x + r] < 128)
                        continue;

                    const int l = lum[static_cast<std::size_t> (yy * w + xx)];
                    const std::uint8_t* p = copy.getRowPointer (yy) + xx * 4;
                    counts[l] += 1;
                    sr[l] += p[1];
                    sg[l] += p[2];
                    sb[l] += p[3];
                }

            pick (counts, sr, sg, sb, image.getRowPointer (y) + x * 4);
        }
}

void filterTwoParts (KwImageRgbaBytes& image, const KwImageAlphaByte& footprint)
{
    const int w = image.getWidth(), h = image.getHeight();
    const int n = footprint.getWidth() - 1, c = h / 2;

    // With h = 40 and n = 19, both parts have 39 rows: upper holds picture rows 0..38, lower rows
    // 1..39.
    KwImageRgbaBytes upper (w, c + n), lower (w, h - c + n);

    for (int k = 0; k < upper.getHeight(); ++k)
        if (k < h)
            std::memcpy (upper.getRowPointer (k), image.getRowPointer (k), static_cast<std::size_t> (w) * 4);

    // Rows above the picture stay padding, yet filterRows counts them as real black pixels in bin
    // 0.
    for (int k = 0; k < lower.getHeight(); ++k)
        if (c - n + k >= 0)
            std::memcpy (lower.getRowPointer (k), image.getRowPointer (c - n + k), static_cast<std::size_t> (w) * 4);

    filterRows (upper, footprint);
    filterRows (lower, footprint);

    for (int y = 0; y < c; ++y)
        std::memcpy (image.getRowPointer (y), upper.getRowPointer (y), static_cast<std::size_t> (w) * 4);

    // Picture row c sits at row n of the lower part, below its context rows.
    for (int y = c; y < h; ++y)
        std::memcpy (image.getRowPointer (y), lower.getRowPointer (y - c + n), static_cast<std::size_t> (w) * 4);
}
}
