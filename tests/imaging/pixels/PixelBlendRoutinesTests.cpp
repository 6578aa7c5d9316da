/*
 * Checks pixel blending, float-map statistics, float-picture ownership and float-rectangle growth
 * against results worked out by hand. The two blend helpers hand a copy of the destination to the
 * routine under test, which writes through the pointer, and return that copy for comparison with a
 * table row. The remaining tests work on small maps, pictures and rectangles whose bounds and
 * sizes can be followed on paper, including empty, oversized and out-of-range ones.
 */
#include "imaging/pixels/BlendPixels.h"
#include "imaging/pixels/KwFloatMap.h"
#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageRgbaFloat.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
    using Pixel = std::array<std::uint8_t, 4>;   // alpha, red, green, blue

    // Both pixels come in by value, so the in-place write lands in the local copy and the const
    // case table stays as written.
    Pixel blend (Pixel d, Pixel s, int a)
    {
        BlendPixels::blendPixel (d.data(), s.data(), a);
        return d;
    }

    // The colour is listed alpha first, like the pixels, and packed in that order before the call.
    Pixel blendColour (Pixel d, Pixel k, int o)
    {
        BlendPixels::blendColorWithOpacity (d.data(), PixelColour::pack (k[0], k[1], k[2], k[3]), o);
        return d;
    }
}

TEST (PixelBlendRoutines, BlendPixel)
{
    struct Case { Pixel d, s; int a; Pixel expected; };
    // In the first row red is 200 x 128 / 255 = 100.4 and blue 200 x 127 / 255 = 99.6; the
    // expected 100 and 99 show that fractions are dropped, not rounded. In the fifth row the
    // result alpha is the level 64, not the source's own alpha 7.
    const Case cases[] = {
        { { 255, 0, 0, 200 }, { 255, 200, 0, 0 }, 128, { 255, 100, 0, 99 } },
        { { 255, 9, 8, 7 },   { 255, 200, 0, 0 }, 0,   { 255, 9, 8, 7 } },       // a = 0 changes nothing
        { { 10, 9, 8, 7 },    { 0, 200, 100, 50 }, 255, { 0, 200, 100, 50 } },   // a = 255 copies, alpha too
        { { 0, 9, 8, 7 },     { 255, 200, 0, 0 }, 0,   { 0, 0, 0, 0 } },         // c + a = 0
        { { 0, 9, 8, 7 },     { 7, 200, 100, 50 }, 64, { 64, 200, 100, 50 } },   // over transparent: the source
        { { 255, 9, 8, 7 },   { 255, 200, 0, 0 }, 999, { 255, 200, 0, 0 } },     // levels past 255 act as 255
    };

    for (const auto& c : cases)
        EXPECT_EQ (blend (c.d, c.s, c.a), c.expected) << "a " << c.a;

    // The destination may be the source pixel.
    Pixel p { 100, 50, 60, 70 };
    // Blending 50 with 50 must give 50 at any weight, even while the routine reads and writes the
    // same bytes.
    BlendPixels::blendPixel (p.data(), p.data(), 128);
    EXPECT_EQ (p[1], 50);
}

TEST (PixelBlendRoutines, BlendColorWithOpacity)
{
    struct Case { Pixel d, k; int o; Pixel expected; };
    // Colour alpha and opacity are multiplied, so a zero in either leaves the destination alone.
    // The last row keeps alpha 128 over a transparent pixel without darkening the colour.
    const Case cases[] = {
        { { 255, 9, 8, 7 },  { 255, 200, 100, 50 }, 0,   { 255, 9, 8, 7 } },       // o = 0: unchanged
        { { 100, 9, 8, 7 },  { 255, 200, 100, 50 }, 255, { 255, 200, 100, 50 } },  // opaque at full: the colour
        { { 255, 9, 8, 7 },  { 0, 200, 100, 50 },   255, { 255, 9, 8, 7 } },       // transparent colour
        // b = (128 x 255 + 128 + (128 x 255 + 128) / 256) >> 8 = 128; c = div255(127 x 255) = 127.
        { { 255, 0, 0, 200 }, { 255, 200, 0, 0 },   128, { 255, 100, 0, 99 } },
        { { 0, 0, 0, 0 },    { 128, 255, 255, 255 }, 255, { 128, 255, 255, 255 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (blendColour (c.d, c.k, c.o), c.expected) << "o " << c.o;
}

TEST (PixelBlendRoutines, ValueRangeOfFloatMaps)
{
    const KwFloatMap zeros (5, 3);
    const auto range = valueRange (zeros);
    EXPECT_EQ (range.x, 0.0f);
    EXPECT_EQ (range.y, 0.0f);
    EXPECT_EQ (range.extra0, 1.0f);

    KwFloatMap map (4, 2);
    map.getRowPointer (1)[3] = -7.5f;
    map.getRowPointer (0)[1] = 123.0f;
    // A NaN must not leak into either bound: the range still has to run from -7.5 to 123.
    map.getRowPointer (0)[2] = std::nanf ("");
    EXPECT_EQ (valueRange (map).x, -7.5f);
    EXPECT_EQ (valueRange (map).y, 123.0f);

    // A map without pixels gives an inverted range, lower bound above upper, so callers have to
    // expect x > y here.
    const auto empty = valueRange (KwFloatMap());
    EXPECT_EQ (empty.x, 65535.0f);
    EXPECT_EQ (empty.y, -65535.0f);

    EXPECT_FALSE (KwFloatMap (0, 4).isValid());
    // 100000 x 100000 is ten thousand million pixels, more than a 32-bit int holds, and must end
    // as an invalid map.
    EXPECT_FALSE (KwFloatMap (100000, 100000).isValid());
    EXPECT_EQ (map.getValue (3, 1), -7.5f);
    // Column 4 is one past the last of a map 4 wide; such reads give 0.
    EXPECT_EQ (map.getValue (4, 1), 0.0f);
}

TEST (PixelBlendRoutines, FloatPictureOwnsOnlyItsOwnBuffer)
{
    auto owned = KwRef<KwImageRgbaFloat>::adopt (new KwImageRgbaFloat (3, 2));
    ASSERT_TRUE (owned->isValid());
    EXPECT_TRUE (owned->ownsBuffer());
    // A row holds 3 pixels x 4 floats, so index 11 of row 1 is the very last float of the buffer.
    EXPECT_EQ (owned->getRowPointer (1)[11], 0.0f);

    // Exactly 2 x 1 pixels of 4 floats. The inner block ends the picture's life before the buffer
    // is read again.
    float buffer[8] = {};
    {
        auto wrapped = KwRef<KwImageRgbaFloat>::adopt (new KwImageRgbaFloat (buffer, 2, 1));
        EXPECT_FALSE (wrapped->ownsBuffer());
        wrapped->getPixels()[5] = 2.5f;
    }
    EXPECT_EQ (buffer[5], 2.5f);   // still ours after the picture went

    EXPECT_FALSE (KwImageRgbaFloat (-1, 5).isValid());
}

TEST (PixelBlendRoutines, FloatRectGrowth)
{
    KwFloatRect r;
    // An empty rectangle has no edges to move, so expanding it must leave it empty.
    r.expand (2.0f);
    EXPECT_EQ (r, KwFloatRect::empty());
    // The first point replaces the empty bounds and gives a rectangle of zero size; later points
    // only push edges outwards.
    r.includePoint (3.0f, 4.0f);
    EXPECT_EQ (r, KwFloatRect (3, 4, 3, 4));
    r.includePoint (-1.0f, 10.0f);
    EXPECT_EQ (r, KwFloatRect (-1, 4, 3, 10));
    r.expand (2.0f);
    EXPECT_EQ (r, KwFloatRect (-3, 2, 5, 12));

    KwFloatRect zero (0, 0, 0, 0);
    zero.expand (5.0f);                 // all zeros counts as empty
    EXPECT_EQ (zero, KwFloatRect (0, 0, 0, 0));
    zero.includePoint (3.0f, -2.0f);    // but is grown like any other
    EXPECT_EQ (zero, KwFloatRect (0, -2, 3, 0));
}
