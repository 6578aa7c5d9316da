/*
 * Checks the painted picture, the mask and the work copy size that the paint-area step gives. The
 * tests paint small made-up pictures with an octagonal brush, then compare pixels and mask bytes
 * with a result built by hand, with a second run, or with a known flat colour. Painting overwrites
 * the picture it is given, so tests that need the input again paint copies. The mask also depends
 * on a seeded random generator, so runs that are compared start from fresh generators. The size
 * rules are checked apart, by calling paintAreaWorkSize without painting.
 */
#include "imaging/filters/PaintAreaMask.h"

#include "imaging/filters/PaintAreaFilter.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/filters/WetEdgeMap.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    using Rgba = KwRef<KwImageRgbaBytes>;
    using Mask = KwRef<KwImageAlphaByte>;

    // A pixel is set when its distances to the nearest vertical and horizontal sides add up to at
    // least 29 percent of the side, which cuts the four corners off. With side 100 the limit is
    // 29, so row 0 is set from x = 29 to x = 70. The limit is a whole number: side 10 gives 290 /
    // 100 = 2.
    Mask makeOctagonBrush (int side)
    {
        auto brush = KwImageAlphaByte::create (side, side);

        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                brush->getRowPointer (y)[x] = std::min (x, side - 1 - x) + std::min (y, side - 1 - y) >= side * 29 / 100 ? 255 : 0;

        return brush;
    }

    struct Settings
    {
        float detail = 0.5f, strength = 0.5f, size = 0.5f, renderScale = 1.5f;
    };

    // Makes a new generator on each call, so equal seeds repeat the same draws however many paints
    // ran before. The picture is both input and output.
    bool paint (KwImageRgbaBytes& picture, Mask& mask, const KwImageAlphaByte& brush, Settings s = {}, std::uint64_t seed = 42)
    {
        RenderRandom random (seed);
        return buildPaintAreaMask (picture, mask, brush, s.detail, s.strength, s.size, s.renderScale, 0.0f, true, random);
    }
}

TEST (PaintAreaMask, PreviewSizedPictureIsFilteredDirectly)
{
    // A picture whose longer side is 1501 is the work copy itself: the result is the flattened
    // picture through the filter, and with paintAreaSize 1 (no scatter) the mask is the wet-edge
    // map of its grey.
    const auto brush = makeOctagonBrush (100);
    auto picture = TestPictures::makePhotoLike (1501, 40, 4);

    // Alpha is the first of a pixel's four bytes, hence x * 4 with no offset. The value wraps at
    // 256: x = 300 stores 44.
    for (int x = 0; x < 1501; x += 3)
        picture->getRowPointer (7)[x * 4] = static_cast<std::uint8_t> (x & 0xff);   // some translucent pixels

    auto expected = picture->createCopy();

    // The hand-built result must be flattened over opaque mid grey before it is filtered, since
    // the filter is to see the translucent pixels already blended.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 1501; ++x)
            expected->setPixel (PixelColour::compositePixelOver (PixelColour::pack (255, 127, 127, 127), expected->getPixel (x, y)), x, y);

    ASSERT_TRUE (applyPaintAreaFilter (*expected, *brush, 9.0f * (1501.0f / 1500.0f)));

    // The grey copy is taken after the filter has run on expected, because the edge map has to
    // come from the painted picture. With both settings at 0.5 the two factors are 0.325 and 0.55.
    KwImageAlphaByte grey (*expected), expectedMask (1501, 40);
    ASSERT_TRUE (buildWetEdgeMap (grey, expectedMask, 0.5f * 0.45f + 0.1f, 0.5f * 0.9f + 0.1f, 1501.0f / 1500.0f));

    Mask mask;
    Settings s;
    // Size 1 keeps scatter out; with it the mask would depend on the seed and could not be
    // compared with the plain edge map.
    s.size = 1.0f;
    ASSERT_TRUE (paint (*picture, mask, *brush, s));
    EXPECT_TRUE (TestPictures::samePixels (*expected, *picture));
    ASSERT_TRUE (mask);
    // The caller must be left as the sole owner of the new mask.
    EXPECT_EQ (mask->getReferenceCount(), 1);
    EXPECT_TRUE (TestPictures::sameBytes (expectedMask, *mask));
}

// With alpha 0 the red must not show through at all. The expected grey is 126, one below the 127
// backdrop used above.
TEST (PaintAreaMask, TransparentPictureComesOutOpaqueGrey126)
{
    const auto brush = makeOctagonBrush (100);
    auto picture = TestPictures::makeSolid (150, 100, PixelColour::pack (0, 255, 0, 0));
    Mask mask;
    ASSERT_TRUE (paint (*picture, mask, *brush));

    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 150; ++x)
            ASSERT_EQ (picture->getPixel (x, y), PixelColour::pack (255, 126, 126, 126)) << x << "," << y;

    ASSERT_TRUE (mask);
    EXPECT_EQ (mask->getWidth(), 150);
    EXPECT_EQ (mask->getHeight(), 100);

    // A flat picture has no edges, so the mask must be zero throughout.
    for (std::size_t i = 0; i < mask->getByteCount(); ++i)
        ASSERT_EQ (mask->getData()[i], 0);
}

TEST (PaintAreaMask, SameSeedSameMask)
{
    const auto brush = makeOctagonBrush (100);
    const auto source = TestPictures::makePhotoLike (1501, 60, 6);
    Settings s;
    // Size 0 brings the scatter in. Without it seeds 7 and 8 would give equal masks and the
    // inequality below would fail.
    s.size = 0.0f;
    s.renderScale = 3.0f;

    Mask first, second, other;
    auto a = source->createCopy(), b = source->createCopy(), c = source->createCopy();
    ASSERT_TRUE (paint (*a, first, *brush, s, 7));
    ASSERT_TRUE (paint (*b, second, *brush, s, 7));
    ASSERT_TRUE (paint (*c, other, *brush, s, 8));
    EXPECT_TRUE (TestPictures::sameBytes (*first, *second));
    EXPECT_FALSE (TestPictures::sameBytes (*first, *other));
    EXPECT_TRUE (TestPictures::samePixels (*a, *c));   // the scatter touches only the mask
}

TEST (PaintAreaMask, ExtremeSizesKeepThePictureSize)
{
    // 6000 x 3 would give a work copy 0 rows high; thin work copies also shrink the median.
    const auto brush = makeOctagonBrush (50);
    struct Size { int w, h; };

    for (auto size : { Size { 6000, 3 }, Size { 3, 6000 }, Size { 40, 1 }, Size { 1, 40 }, Size { 2, 2 } })
    {
        auto picture = TestPictures::makePhotoLike (size.w, size.h, 2);
        Mask mask;
        ASSERT_TRUE (paint (*picture, mask, *brush)) << size.w << "x" << size.h;
        ASSERT_TRUE (mask);
        EXPECT_EQ (mask->getWidth(), size.w);
        EXPECT_EQ (mask->getHeight(), size.h);
        EXPECT_EQ (PixelColour::alpha (picture->getPixel (size.w - 1, size.h - 1)), 255);
    }
}

TEST (PaintAreaMask, TheWorkCopyFollowsThePicturesPixelsWhateverItsShape)
{
    // The filter's window grows with the work copy's longer side, and its cost with the window
    // squared at every row: a work copy must never be much longer than the box. A picture far
    // higher than wide is painted as the same picture lying on its side; every other shape keeps
    // the work copy it always had (the effect's look).
    struct Case { int w, h, workW, workH; };
    // The tall rows fit a width rounded up, with the height following from it: for 600 x 12000,
    // 1501 * 600 / 12000 is 75.05, so 76, and 76 * 20 gives 1520. That is why some heights exceed
    // 1501.
    const Case kept[] = {
        { 4000, 3000, 1501, 1125 }, { 3000, 4000, 1126, 1501 }, { 1501, 1126, 1501, 1126 },
        { 600, 12000, 76, 1520 }, { 100, 30000, 6, 1800 }, { 3, 6000, 1, 2000 }, { 1, 40, 38, 1520 },
        { 60000, 1, 1501, 1 }, { 6000, 3, 1500, 1 },
    };

    for (const auto& c : kept)
    {
        const auto size = paintAreaWorkSize (c.w, c.h, true);
        EXPECT_EQ (size.width, c.workW) << c.w << "x" << c.h;
        EXPECT_EQ (size.height, c.workH) << c.w << "x" << c.h;
        // The scale follows the work copy's real longer side, so 76 x 1520 gives 1520 / 1500,
        // about 1.013.
        EXPECT_FLOAT_EQ (size.scale, (float) std::max (c.workW, c.workH) / 1500.0f) << c.w << "x" << c.h;
    }

    // At one pixel wide, keeping the proportions would leave 1 x 60000 a copy 60000 rows high, so
    // these shapes must take the lying picture's size with its sides swapped. For the largest n, n
    // * 1501 no longer fits in 32 bits.
    for (const int n : { 60000, 120000, 1000000, 1 << 28 })
    {
        for (const int w : { 1, 2 })
        {
            const auto lying = paintAreaWorkSize (n, w, true), standing = paintAreaWorkSize (w, n, true);
            EXPECT_EQ (standing.width, lying.height) << w << "x" << n;
            EXPECT_EQ (standing.height, lying.width) << w << "x" << n;
            EXPECT_LE (std::max (standing.width, standing.height), 1501) << w << "x" << n;
        }
    }

    // A preset thumbnail paints with the picture's width as the box.
    EXPECT_LE (paintAreaWorkSize (1, 100000, false).height, 2);
    EXPECT_EQ (paintAreaWorkSize (0, 10, true).width, 0);
}

TEST (PaintAreaMask, RefusesAnEmptyBrushOrPicture)
{
    const auto source = TestPictures::makePhotoLike (30, 20, 1);
    auto picture = source->createCopy();
    KwImageAlphaByte noBrush;
    // Starts with a real mask, so the check below proves that a refusal clears the caller's
    // reference instead of leaving an old mask in it.
    Mask mask = KwImageAlphaByte::create (1, 1);
    EXPECT_FALSE (paint (*picture, mask, noBrush));
    EXPECT_FALSE (mask);
    // A refusal must come before the picture is written to.
    EXPECT_TRUE (TestPictures::samePixels (*source, *picture));

    KwImageRgbaBytes empty;
    EXPECT_FALSE (paint (empty, mask, *makeOctagonBrush (10)));
}

// Compares the overload that reads a separate source and takes an optional colour step with the
// in-place one, which gets a copy already stepped by hand.
TEST (PaintAreaMask, SeparateSourceWithColourStepEqualsPaintingASteppedCopy)
{
    const auto brush = makeOctagonBrush (100);
    // Offset 1 is red, after alpha. The exclusive or turns v into 255 - v, so a skipped step or
    // one applied twice would show.
    auto invertRed = [] (KwImageRgbaBytes& picture)
    {
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                picture.getRowPointer (y)[x * 4 + 1] ^= 0xff;
        return true;
    };

    // Larger than the work box (a reduction), smaller (an enlargement), and a thumbnail-style
    // render whose work copy is the picture's own width.
    const struct { int width, height; bool fit; } cases[] = { { 3100, 1700, true }, { 700, 500, true }, { 300, 200, false } };

    for (const auto& c : cases)
    {
        const Settings s;
        auto source = TestPictures::makePhotoLike (c.width, c.height, 6);

        for (int x = 0; x < c.width; x += 5)
            source->getRowPointer (3)[x * 4] = static_cast<std::uint8_t> (x & 0xff);   // some translucent pixels

        auto expected = source->createCopy();
        ASSERT_TRUE (invertRed (*expected));
        Mask expectedMask;
        // Each render gets its own generator seeded with 42; sharing one would start the later
        // render further along the sequence and change its draws.
        RenderRandom expectedRandom (42);
        ASSERT_TRUE (buildPaintAreaMask (*expected, expectedMask, *brush, s.detail, s.strength, s.size, s.renderScale,
                                         0.0f, c.fit, expectedRandom));

        for (const bool withStep : { true, false })
        {
            KwImageRgbaBytes painted;
            Mask mask;
            RenderRandom random (42);
            PaintAreaMaskParams params { s.detail, s.strength, s.size, s.renderScale, c.fit };
            // The explicit std::function gives both branches of the conditional one type, as a
            // lambda and nullptr have none in common. A null step means that the source is painted
            // as it is.
            ASSERT_TRUE (buildPaintAreaMask (*source, withStep ? std::function<bool (KwImageRgbaBytes&)> (invertRed) : nullptr,
                                             painted, mask, *brush, params, random));

            if (withStep)
            {
                EXPECT_TRUE (TestPictures::samePixels (painted, *expected)) << c.width;
                EXPECT_TRUE (TestPictures::sameBytes (*mask, *expectedMask)) << c.width;
            }
            else
            {
                // The source is copied after both kinds of render may have read it, so this
                // comparison expects source to be still unpainted and not inverted.
                auto plain = source->createCopy();
                Mask plainMask;
                RenderRandom plainRandom (42);
                ASSERT_TRUE (buildPaintAreaMask (*plain, plainMask, *brush, s.detail, s.strength, s.size, s.renderScale,
                                                 0.0f, c.fit, plainRandom));
                EXPECT_TRUE (TestPictures::samePixels (painted, *plain)) << c.width;
                EXPECT_TRUE (TestPictures::sameBytes (*mask, *plainMask)) << c.width;
            }
        }
    }
}
