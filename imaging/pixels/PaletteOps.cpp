/*
 * Maps colours to their nearest palette entry, singly or over a whole picture, and paints a
 * palette as swatches. The single lookup and the picture pass share one linear search, so they
 * agree on each colour. The picture pass rewrites pixels in place; its bands share just the
 * read-only palette and write separate rows.
 */
#include "imaging/pixels/PaletteOps.h"

#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelColour.h"

#include <cmath>

namespace
{
    constexpr int minRowsForBands = 64;

    // 0 lets ParallelRows::run pick its default band count; 1 keeps a picture of under 64 rows on
    // the calling thread.
    int bandsFor (int rows) noexcept { return rows >= minRowsForBands ? 0 : 1; }

    // The cut to int makes close colours tie: a difference of 1 in all three channels gives 0.09 +
    // 0.3481 + 0.0121 = 0.45, so 0, the same as an exact match.
    int paletteDistance (std::uint32_t a, std::uint32_t b) noexcept
    {
        const float dr = static_cast<float> (PixelColour::red (a) - PixelColour::red (b)) * 0.3f;
        const float dg = static_cast<float> (PixelColour::green (a) - PixelColour::green (b)) * 0.59f;
        const float db = static_cast<float> (PixelColour::blue (a) - PixelColour::blue (b)) * 0.11f;
        return static_cast<int> (dr * dr + dg * dg + db * db);
    }

    // Reads palette[0] unconditionally, so count must be at least 1; both callers turn an empty
    // palette away first.
    int nearestIn (std::uint32_t colour, const std::uint32_t* __restrict palette, int count) noexcept
    {
        int best = 0;
        int bestDistance = paletteDistance (colour, palette[0]);

        for (int i = 1; i < count; ++i)
        {
            const int d = paletteDistance (colour, palette[i]);

            if (d < bestDistance)
            {
                bestDistance = d;
                best = i;
            }
        }

        return best;
    }
}

int nearestPaletteIndex (std::uint32_t colour, const std::vector<std::uint32_t>& palette) noexcept
{
    if (palette.empty())
        return 0;

    return nearestIn (colour, palette.data(), static_cast<int> (palette.size()));
}

bool quantizeToPalette (KwImageRgbaBytes& self, const std::vector<std::uint32_t>& palette) noexcept
{
    if (! self.isValid() || palette.empty())
        return false;

    const int width = self.getWidth();
    const std::uint32_t* colours = palette.data();
    const int count = static_cast<int> (palette.size());

    ParallelRows::run (self.getHeight(), [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            std::uint8_t* __restrict row = self.getRowPointer (y);

            for (int x = 0; x < width; ++x)
                PixelColour::store (row + x * 4, colours[nearestIn (PixelColour::load (row + x * 4), colours, count)]);
        }
    }, bandsFor (self.getHeight()));

    return true;
}

void fillWithColourGrid (KwImageRgbaBytes& self, std::vector<std::uint32_t> colours) noexcept
{
    self.fill (PixelColour::pack (255, 0, 0, 0));

    const int n = static_cast<int> (colours.size());

    if (! self.isValid() || n == 0)
        return;

    // n >= 1 here, so k and perRow are at least 1 and the divisions are defined. For n = 7: k = 2,
    // perRow = 3, and 2 x 3 < 7 adds a third row, which holds colour 6 alone.
    const int k = static_cast<int> (std::sqrt (static_cast<double> (n)));
    const int perRow = n / k;
    const int rows = k + (k * perRow < n ? 1 : 0);
    const int cellWidth = self.getWidth() / perRow;
    const int cellHeight = self.getHeight() / rows;

    if (cellWidth <= 0 || cellHeight <= 0)
        return;

    for (int i = 0; i < n; ++i)
    {
        const int x = (i % perRow) * cellWidth, y = (i / perRow) * cellHeight;
        KwFloatRect cell (static_cast<float> (x), static_cast<float> (y),
                          static_cast<float> (x + cellWidth - 1), static_cast<float> (y + cellHeight - 1));
        self.fillRect (cell, colours[static_cast<std::size_t> (i)]);
    }
}
