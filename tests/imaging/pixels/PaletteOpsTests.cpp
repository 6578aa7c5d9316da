/*
 * Checks how colours are matched to a palette, how a whole picture is mapped onto one, and how a
 * palette is drawn as a grid of cells. The nearest-index cases fix the weighting, the truncation
 * and the tie rule. Mapping a picture then writes the chosen palette entries, and a larger picture
 * is used to compare one band with many.
 */
#include "imaging/pixels/PaletteOps.h"

#include "PixelPassTesting.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

using PixelColour::pack;

TEST (PaletteOps, NearestIndexUsesWeightedDistanceAndFirstOnTies)
{
    const std::uint32_t grey = pack (255, 100, 100, 100);
    struct Case { const char* name; std::vector<std::uint32_t> palette; int expected; };
    // The grey being matched is 100 in each colour. Red 110 and red 90 are equally far from it,
    // (3.0)^2 = 9 each, so the order of the palette decides. An empty palette also answers 0,
    // which is no valid index into it, so a caller has to test for emptiness before using the
    // result.
    const Case cases[] = {
        { "empty palette",                {},                                                          0 },
        { "exact match wins",             { pack (255, 0, 0, 0), grey, pack (0, 100, 100, 100) },      1 },
        { "equal distances: the earlier", { pack (255, 110, 100, 100), pack (255, 90, 100, 100) },    0 },
        // 20 off in blue weighs (2.2)^2 = 4; 10 off in green weighs (5.9)^2 = 34.
        { "green weighs more than blue",  { pack (255, 100, 110, 100), pack (255, 100, 100, 120) },   1 },
        // 3 off in red: (0.9)^2 truncates to 0, the same as an exact match.
        { "tiny distances truncate",      { pack (255, 103, 100, 100), grey },                         0 },
        { "alpha plays no part",          { pack (0, 100, 100, 100), pack (255, 101, 100, 100) },      0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (nearestPaletteIndex (grey, c.palette), c.expected) << c.name;
}

TEST (PaletteOps, QuantizeReplacesAllFourBytes)
{
    // The alphas 10, 20 and 30 differ from those in the picture, so the comparisons show that
    // alpha comes from the palette entry and is not kept from the pixel.
    const std::vector<std::uint32_t> palette = { pack (10, 0, 0, 0), pack (20, 255, 255, 255), pack (30, 255, 0, 0) };
    auto picture = TestPictures::makeFromPixels (3, 1,
                       { pack (255, 20, 30, 10), pack (0, 240, 250, 200), pack (128, 200, 40, 60) });

    ASSERT_TRUE (quantizeToPalette (*picture, palette));
    EXPECT_EQ (picture->getPixel (0, 0), palette[0]);
    EXPECT_EQ (picture->getPixel (1, 0), palette[1]);
    EXPECT_EQ (picture->getPixel (2, 0), palette[2]);

    // An empty palette has nothing to map to: the picture stays.
    EXPECT_FALSE (quantizeToPalette (*picture, {}));
    EXPECT_EQ (picture->getPixel (2, 0), palette[2]);

    auto start = PixelPassTesting::photoWithAlpha (300, 257, 9);
    const std::vector<std::uint32_t> many = { pack (255, 0, 0, 0), pack (255, 200, 30, 30), pack (255, 30, 200, 30),
                                              pack (255, 30, 30, 200), pack (255, 255, 255, 255), pack (255, 128, 128, 128) };
    // Each pixel depends on its own colour and the palette alone, so splitting the rows
    // differently must not change a byte.
    EXPECT_TRUE (PixelPassTesting::sameForOneAndManyBands (*start, [&] (KwImageRgbaBytes& p) { quantizeToPalette (p, many); }));
}

TEST (PaletteOps, ColourGridLayout)
{
    const std::uint32_t black = pack (255, 0, 0, 0);
    // The colours differ from black and from each other only by a step or more in red, which an
    // exact comparison still tells apart.
    const std::uint32_t c[5] = { pack (255, 1, 0, 0), pack (255, 2, 0, 0), pack (255, 3, 0, 0), pack (255, 4, 0, 0), pack (255, 5, 0, 0) };

    // 5 colours: k = 2 rows of 2, plus one row; cells 6 / 2 = 3 wide and 4 / 3 = 1 high.
    KwImageRgbaBytes picture (6, 4);
    fillWithColourGrid (picture, { c[0], c[1], c[2], c[3], c[4] });

    // The three cell rows use 3 of the 4 pixel rows, and the fifth colour has no neighbour in its
    // row. What is left over in both directions keeps the black fill.
    const std::uint32_t expected[4][6] = {
        { c[0], c[0], c[0], c[1], c[1], c[1] },
        { c[2], c[2], c[2], c[3], c[3], c[3] },
        { c[4], c[4], c[4], black, black, black },
        { black, black, black, black, black, black },
    };

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ (picture.getPixel (x, y), expected[y][x]) << x << "," << y;

    // No colours, or more columns than pixels: only the black fill.
    struct Case { int w, h, n; };
    // Nine colours need 3 columns, and 2 / 3 gives a cell width of 0. Four colours need 2 rows,
    // and 1 / 2 gives a cell height of 0. In both cases no cell can be drawn.
    for (const Case k : { Case { 4, 4, 0 }, Case { 2, 2, 9 }, Case { 9, 1, 4 } })
    {
        KwImageRgbaBytes p (k.w, k.h);
        fillWithColourGrid (p, std::vector<std::uint32_t> (static_cast<std::size_t> (k.n), c[0]));

        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x)
                ASSERT_EQ (p.getPixel (x, y), black) << k.w << "x" << k.h << ", " << k.n;
    }
}
