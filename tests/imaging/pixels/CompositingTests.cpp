/*
 * Checks the blending passes against results worked out by hand, comparing exact bytes because
 * each pass has its own rounding. A table row is turned into 1 x 1 pictures, the pass writes its
 * result into the first picture it is given, and the packed colour (alpha, red, green, blue) is
 * read back. The passes return a bool, which is asserted before the pixels are compared and which
 * is false for pictures whose sizes do not fit. Larger pictures cover clipping, size rules and
 * stretching, and the closing test requires the same bytes however the rows are divided into
 * bands.
 */
#include "imaging/pixels/Compositing.h"

#include "PixelPassTesting.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using PixelColour::pack;

namespace
{
    using Rgba = KwRef<KwImageRgbaBytes>;
    using Mask = KwRef<KwImageAlphaByte>;

    // Called anew for each table row, because the pass under test overwrites its target and a
    // reused picture would carry one row's result into the next.
    Rgba singlePixelPicture (std::uint32_t colour) { return TestPictures::makeSolid (1, 1, colour); }
    Mask oneByte (std::uint8_t value)    { return TestPictures::makeMask (1, 1, { value }); }

    // Shared by three tests that read it differently: only the masked one uses mask (0 to 255, as
    // it is cast to a byte), and the flattening test takes source as the flat colour.
    struct PixelCase
    {
        const char* name;
        std::uint32_t destination, source;
        int mask;
        std::uint32_t expected;
    };
}

//==============================================================================
TEST (Compositing, CompositeOverFollowsSourceOverRule)
{
    // c is the coverage left to the old pixel, (255 - source alpha) x its own alpha / 255. It is
    // rounded while the channels are cut off: in the last row 15500 / 255 = 60.8 becomes 61, but
    // red, 61 x 255 / 161 = 96.6, becomes 96. When the old alpha is 0, c is 0 too, so the colour
    // hidden in that pixel must not leak into the result.
    const PixelCase cases[] = {
        { "transparent source leaves the pixel", pack (200, 1, 2, 3),     pack (0, 90, 90, 90),     0, pack (200, 1, 2, 3) },
        { "opaque source replaces the pixel",    pack (200, 1, 2, 3),     pack (255, 90, 80, 70),   0, pack (255, 90, 80, 70) },
        // c = div255(127 x 255) = 127; alpha 255; red 128 x 200 / 255 = 100.4; blue 127 x 255 / 255.
        { "half over opaque becomes opaque",     pack (255, 0, 0, 255),   pack (128, 200, 100, 0),  0, pack (255, 100, 50, 127) },
        { "over transparent keeps the source",   pack (0, 50, 60, 70),    pack (100, 10, 20, 30),   0, pack (100, 10, 20, 30) },
        // c = div255(155 x 100) = 61, alpha 161, channels (61 x d + 100 x s) / 161 truncated.
        { "partial over partial",                pack (100, 255, 0, 10),  pack (100, 0, 255, 250), 0, pack (161, 96, 158, 159) },
    };

    for (const auto& c : cases)
    {
        auto destination = singlePixelPicture (c.destination);
        auto source = singlePixelPicture (c.source);
        ASSERT_TRUE (compositeOver (*destination, *source));
        EXPECT_EQ (destination->getPixel (0, 0), c.expected) << c.name;
    }
}

TEST (Compositing, CompositeOntoColourFlattens)
{
    const std::uint32_t white = pack (255, 255, 255, 255);
    // The picture is the upper layer here and the flat colour lies beneath it. Half red on white
    // leaves white a weight of 255 - 128 = 127, hence 127 in green and blue. The last row shows
    // that the result is only as opaque as the two together: a colour with alpha 0 leaves alpha at
    // 100.
    const PixelCase cases[] = {
        { "transparent pixel takes the colour", pack (0, 9, 9, 9),       white,                0, white },
        { "opaque pixel stays",                 pack (255, 9, 8, 7),     white,                0, pack (255, 9, 8, 7) },
        { "half red on white",                  pack (128, 255, 0, 0),   white,                0, pack (255, 255, 127, 127) },
        { "onto a transparent colour",          pack (100, 10, 20, 30),  pack (0, 255, 0, 0),  0, pack (100, 10, 20, 30) },
    };

    for (const auto& c : cases)
    {
        auto picture = singlePixelPicture (c.destination);
        ASSERT_TRUE (compositeOntoColour (*picture, c.source));
        EXPECT_EQ (picture->getPixel (0, 0), c.expected) << c.name;
    }
}

//==============================================================================
TEST (Compositing, CompositeThroughMaskScalesCoverageAndRounds)
{
    // Coverage c is source alpha x mask / 255, cut to a whole number, so 254 x 1 / 255 gives 0 and
    // the pixel stays as it was. The last row also pins the divisor: red is 50 x 255 / 152.9 =
    // 83.4, giving 83, whereas dividing by the stored alpha 152 would give 83.9 and round to 84.
    const PixelCase cases[] = {
        { "mask 0 leaves the pixel",               pack (255, 1, 2, 3),    pack (255, 200, 0, 0),  0,   pack (255, 1, 2, 3) },
        { "coverage truncates to 0",               pack (255, 1, 2, 3),    pack (254, 200, 0, 0),  1,   pack (255, 1, 2, 3) },
        { "full coverage copies the source",       pack (255, 1, 2, 3),    pack (255, 200, 9, 0),  255, pack (255, 200, 9, 0) },
        // c = 128, e = 255: blue (127 x 200) / 255 = 99.6 rounds to 100 (source-over would truncate to 99).
        { "half coverage rounds",                  pack (255, 0, 0, 200),  pack (255, 200, 0, 0),  128, pack (255, 100, 0, 100) },
        { "onto transparent keeps source colour",  pack (0, 0, 0, 0),      pack (255, 10, 20, 30), 51,  pack (51, 10, 20, 30) },
        // c = 100 x 128 / 255 = 50; e = 128 + 50 x 127 / 255 = 152.9 -> alpha 152.
        { "partial alpha on both",                 pack (128, 0, 100, 0),  pack (128, 255, 0, 0),  100, pack (152, 83, 67, 0) },
    };

    for (const auto& c : cases)
    {
        auto destination = singlePixelPicture (c.destination);
        auto source = singlePixelPicture (c.source);
        auto mask = oneByte (static_cast<std::uint8_t> (c.mask));
        ASSERT_TRUE (compositeThroughMask (*destination, *source, *mask));
        EXPECT_EQ (destination->getPixel (0, 0), c.expected) << c.name;
    }
}

TEST (Compositing, CompositeThroughMaskTouchesOnlyTheClippedRectangle)
{
    const std::uint32_t grey = pack (255, 50, 50, 50), red = pack (255, 255, 0, 0);
    auto source = TestPictures::makeSolid (5, 4, red);
    auto mask = KwImageAlphaByte::create (5, 4);
    // With a full mask and an opaque source, a covered pixel becomes exactly red, so the rectangle
    // alone decides which pixels change.
    mask->fill (255);

    struct RectCase { const char* name; KwFloatRect rect; int x0, y0, x1, y1; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Edges are truncated to whole pixels and the right and bottom ones are included: 1.7 to 2.9
    // covers columns 1 and 2. Edges beyond the picture are clamped to it, so 40 becomes column 4.
    // Corners of -1 mean that no pixel may change, since no x or y is that low.
    const RectCase cases[] = {
        { "inside, truncated",        { 1.7f, 1.2f, 2.9f, 2.0f },         1, 1, 2, 2 },
        { "reaching past the edges",  { -3.0f, 2.0f, 40.0f, 1.0e9f },     0, 2, 4, 3 },
        { "wholly outside",           { 6.0f, 0.0f, 9.0f, 3.0f },         -1, -1, -1, -1 },
        { "inverted (the empty one)", KwFloatRect::empty(),               -1, -1, -1, -1 },
        { "NaN edge",                 { nan, 0.0f, 3.0f, 3.0f },          -1, -1, -1, -1 },
    };

    for (const auto& c : cases)
    {
        auto destination = TestPictures::makeSolid (5, 4, grey);
        // A rectangle that covers nothing still counts as success; only the pixels show that
        // nothing was drawn.
        ASSERT_TRUE (compositeThroughMask (*destination, *source, *mask, &c.rect)) << c.name;

        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
            {
                const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                EXPECT_EQ (destination->getPixel (x, y), inside ? red : grey) << c.name << " at " << x << "," << y;
            }
    }
}

//==============================================================================
TEST (Compositing, MultiplyThroughMaskDarkensTowardsSquare)
{
    // The picture is its own source, as in the watercolour render.
    const std::uint32_t start = pack (255, 200, 100, 50);
    struct Case { const char* name; int mask; float strength; std::uint32_t expected; };
    // The mixed channels are cut off, not rounded: at strength 0.75 red is 157 x 0.75 + 200 x 0.25
    // = 167.75, giving 167, and under the half mask blue is 10 x 128 / 255 + 50 x 127 / 255 =
    // 29.9, giving 29.
    const Case cases[] = {
        { "mask 0 leaves the pixel",        0,   0.75f, start },
        // div255(200 x 200) = 157, div255(100 x 100) = 39, div255(50 x 50) = 10.
        { "full mask, full strength",       255, 1.0f,  pack (255, 157, 39, 10) },
        // f = 0.25: int(157 x 0.75 + 200 x 0.25) = 167 ...
        { "full mask, render strength",     255, 0.75f, pack (255, 167, 54, 20) },
        // t = 128: weights 128/255 on the square and 127/255 on the old value.
        { "half mask, full strength",       128, 1.0f,  pack (255, 178, 69, 29) },
        { "strength 0 keeps the pixel",     255, 0.0f,  start },
    };

    for (const auto& c : cases)
    {
        auto picture = singlePixelPicture (start);
        auto mask = oneByte (static_cast<std::uint8_t> (c.mask));
        ASSERT_TRUE (multiplyThroughMask (*picture, *picture, *mask, c.strength));
        EXPECT_EQ (picture->getPixel (0, 0), c.expected) << c.name;
    }
}

TEST (Compositing, MultiplyThroughMaskUsesSourceAlphaAndRefusesOtherSizes)
{
    // A transparent source gives t = 0, so with strength 1 the pixel mixes all the way back.
    auto picture = singlePixelPicture (pack (255, 200, 100, 50));
    // The clear pixel is black as well, so a pass that ignored its alpha would multiply the
    // picture down to 0.
    auto clear = singlePixelPicture (pack (0, 0, 0, 0));
    auto mask = oneByte (255);
    ASSERT_TRUE (multiplyThroughMask (*picture, *clear, *mask, 1.0f));
    EXPECT_EQ (picture->getPixel (0, 0), pack (255, 200, 100, 50));

    auto wide = TestPictures::makeSolid (2, 1, pack (255, 0, 0, 0));
    EXPECT_FALSE (multiplyThroughMask (*picture, *wide, *mask, 1.0f));
    // Target and source agree here and only the 1 x 1 mask differs, so the mask's size has to
    // match as well.
    EXPECT_FALSE (multiplyThroughMask (*wide, *wide, *mask, 1.0f));
    EXPECT_EQ (wide->getPixel (1, 0), pack (255, 0, 0, 0));
}

//==============================================================================
TEST (Compositing, MultiplyBlendWeightsByTopAlpha)
{
    struct Case { const char* name; std::uint32_t bottom, top, expected; };
    // The product is shifted right by 8 instead of divided by 255, so 255 x 255 gives 254 and even
    // a white top darkens slightly. The top's alpha then weighs that product against the bottom,
    // and the bottom's alpha is kept, as the 200 in the third row shows.
    const Case cases[] = {
        { "white on white loses one step",  pack (255, 255, 255, 255), pack (255, 255, 255, 255), pack (255, 254, 254, 254) },
        { "black top gives black",          pack (255, 90, 80, 70),    pack (255, 0, 0, 0),       pack (255, 0, 0, 0) },
        { "transparent top changes nothing", pack (200, 90, 80, 70),   pack (0, 0, 0, 0),         pack (200, 90, 80, 70) },
        // m = (128 x 200) >> 8 = 100 ...; result = 200 x 127/255 + 100 x 128/255 = 149.8.
        { "half-transparent top",           pack (255, 200, 100, 0),   pack (128, 128, 128, 128), pack (255, 149, 74, 0) },
    };

    for (const auto& c : cases)
    {
        auto picture = singlePixelPicture (c.bottom);
        auto top = singlePixelPicture (c.top);
        ASSERT_TRUE (multiplyBlend (*picture, *picture, *top));
        EXPECT_EQ (picture->getPixel (0, 0), c.expected) << c.name;
    }
}

TEST (Compositing, MultiplyBlendRunsOverTheBottomsSize)
{
    auto picture = TestPictures::makeSolid (3, 2, pack (255, 200, 200, 200));
    auto bottom = TestPictures::makeSolid (2, 2, pack (255, 128, 128, 128));
    auto black = TestPictures::makeSolid (2, 2, pack (255, 0, 0, 0));
    // The target is one column wider than the bottom, and that column has to keep its old colour.
    ASSERT_TRUE (multiplyBlend (*picture, *bottom, *black));

    for (int y = 0; y < 2; ++y)
    {
        EXPECT_EQ (picture->getPixel (0, y), pack (255, 0, 0, 0));
        EXPECT_EQ (picture->getPixel (1, y), pack (255, 0, 0, 0));
        EXPECT_EQ (picture->getPixel (2, y), pack (255, 200, 200, 200));
    }

    auto small = singlePixelPicture (pack (255, 0, 0, 0));
    // A top smaller than the bottom is refused, and so is a target smaller than the bottom.
    EXPECT_FALSE (multiplyBlend (*picture, *bottom, *small));
    EXPECT_FALSE (multiplyBlend (*small, *bottom, *black));
}

//==============================================================================
TEST (Compositing, OverlayBlendChannelRule)
{
    struct Case { int top, bottom, expected; };
    // The bottom value picks the formula: up to 127 it is 2 x top x bottom / 255, from 128 on it
    // is 255 - 2 x (255 - top) x (255 - bottom) / 255, with each quotient cut off. The last two
    // rows pin the switch, as the wrong formula would give 200 for both.
    const Case cases[] = {
        { 128, 0, 0 }, { 128, 255, 255 }, { 128, 100, 100 },   // a mid-grey top keeps the bottom
        { 255, 50, 100 }, { 0, 200, 145 }, { 0, 127, 0 }, { 255, 128, 255 },
        { 200, 127, 199 },                                      // 2 x 200 x 127 / 255 = 199.2
        { 200, 128, 201 },                                      // 255 - (2 x 55 x 127) / 255 = 255 - 54
    };

    for (const auto& c : cases)
    {
        // Only red carries the value under test. Both pictures are opaque, so the overlay fully
        // replaces the target and red is the formula's plain result.
        auto picture = singlePixelPicture (pack (255, c.bottom, 0, 255));
        auto top = singlePixelPicture (pack (255, c.top, c.top, c.top));
        ASSERT_TRUE (overlayBlend (*picture, *picture, *top));
        EXPECT_EQ (PixelColour::red (picture->getPixel (0, 0)), c.expected) << c.top << " on " << c.bottom;
    }
}

TEST (Compositing, OverlayBlendAlphaAndNearestSampling)
{
    // Overlay alpha = 128 x 255 / 255 = 128, drawn over an opaque black self.
    auto self = singlePixelPicture (pack (255, 0, 0, 0));
    // The bottom differs from the target on purpose: drawn over this white bottom instead of the
    // black target, the result would stay at 255.
    auto bottom = singlePixelPicture (pack (255, 255, 255, 255));
    auto top = singlePixelPicture (pack (128, 0, 0, 0));
    ASSERT_TRUE (overlayBlend (*self, *bottom, *top));
    // overlay colour 255 - 0 = 255 at alpha 128 over black: 128 x 255 / 255.
    EXPECT_EQ (self->getPixel (0, 0), pack (255, 128, 128, 128));

    // A 2 x 1 top stretched over a 4 x 2 bottom: columns 0, 1 take the left pixel, 2, 3 the right.
    auto picture = TestPictures::makeSolid (4, 2, pack (255, 128, 128, 128));
    auto stretched = TestPictures::makeFromPixels (2, 1, { pack (255, 255, 255, 255), pack (255, 0, 0, 0) });
    ASSERT_TRUE (overlayBlend (*picture, *picture, *stretched));

    // Over a bottom of 128 a white top gives 255 - 0 = 255 and a black one 255 - 2 x 255 x 127 /
    // 255 = 1. Any smoothing between the two top pixels would show up as a value in between.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ (PixelColour::red (picture->getPixel (x, y)), x < 2 ? 255 : 1) << x << "," << y;

    auto small = singlePixelPicture (0);
    // The top may have any size because it is stretched, but a target smaller than the bottom is
    // refused.
    EXPECT_FALSE (overlayBlend (*small, *picture, *top));
}

//==============================================================================
TEST (Compositing, EveryPassGivesTheSameBytesForAnyBandCount)
{
    // 257 is prime, so no count from 2 to 256 divides the rows evenly and the bands have to cope
    // with unequal heights.
    const int w = 300, h = 257;
    auto start = PixelPassTesting::photoWithAlpha (w, h, 3);
    auto other = PixelPassTesting::photoWithAlpha (w, h, 11);
    auto smallTop = PixelPassTesting::photoWithAlpha (97, 61, 5);
    auto mask = PixelPassTesting::stripedMask (w, h);
    // By the truncation tested above this covers rows 20 to 240, so a band may lie partly or
    // wholly outside the rectangle.
    const KwFloatRect rect (13.5f, 20.0f, 250.0f, 240.9f);

    EXPECT_TRUE (PixelPassTesting::sameForOneAndManyBands (*start, [&] (KwImageRgbaBytes& p) { compositeOver (p, *other); }));
    EXPECT_TRUE (PixelPassTesting::sameForOneAndManyBands (*start, [&] (KwImageRgbaBytes& p) { compositeOntoColour (p, pack (200, 10, 200, 30)); }));
    EXPECT_TRUE (PixelPassTesting::sameForOneAndManyBands (*start, [&] (KwImageRgbaBytes& p) { compositeThroughMask (p, *other, *mask, &rect); }));
    // Where p is both source and target, a pixel may depend only on its own position; reading a
    // neighbour would make the bytes vary with the order in which bands finish.
    EXPECT_TRUE (PixelPassTesting::sameForOneAndManyBands (*start, [&] (KwImageRgbaBytes& p) { multiplyThroughMask (p, p, *mask, 0.75f); }));
    EXPECT_TRUE (PixelPassTesting::sameForOneAndManyBands (*start, [&] (KwImageRgbaBytes& p) { multiplyBlend (p, p, *other); }));
    // The 97 x 61 top is stretched over the picture, so its row must be worked out from the row in
    // the whole picture, not from the row within a band.
    EXPECT_TRUE (PixelPassTesting::sameForOneAndManyBands (*start, [&] (KwImageRgbaBytes& p) { overlayBlend (p, p, *smallTop); }));
}
