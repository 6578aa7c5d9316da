/*
 * Checks turns, flips, clipped rectangle copies and common-area copies on small pictures whose
 * pixels can be listed by hand, then repeats some of them on larger pictures. The helpers at the
 * top build a picture with numbered pixels and flatten pictures into int lists in row order, which
 * the tests compare with literal lists. Turns return a new picture, while flips and copies change
 * the picture they are given.
 */
#include "imaging/pixels/ImageTransforms.h"
#include "imaging/pixels/ParallelRows.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using Rgba = KwRef<KwImageRgbaBytes>;
    using Mask = KwRef<KwImageAlphaByte>;

    // Widens the bytes to int so that they compare directly with the int lists in the tests and
    // print as numbers, not characters, on a failure.
    std::vector<int> bytesOf (const KwImageAlphaByte& mask)
    {
        return { mask.getData(), mask.getData() + mask.getByteCount() };
    }

    /** A 3 x 2 picture whose pixel (x, y) is the colour x + 10 y in every channel. */
    Rgba numbered()
    {
        auto image = KwImageRgbaBytes::create (3, 2);
        // The rows become 0 1 2 and 10 11 12. No value occurs twice, so a misplaced pixel always
        // shows.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                image->setPixel (PixelColour::pack (255, x + 10 * y, x + 10 * y, x + 10 * y), x, y);
        return image;
    }

    // One channel is enough to identify a pixel here, because numbered() writes the same value
    // into red, green and blue.
    std::vector<int> redChannel (const KwImageRgbaBytes& image)
    {
        std::vector<int> values;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                values.push_back (PixelColour::red (image.getPixel (x, y)));
        return values;
    }
}

TEST (ImageTransforms, QuarterTurnsMapPixelsAndRoundTrip)
{
    const Rgba source = numbered();

    const Rgba half = rotated180 (*source.get());
    const Rgba left = rotated90Anticlockwise (*source.get());
    const Rgba right = rotated90Clockwise (*source.get());

    // 0 1 2 / 10 11 12 turned.
    EXPECT_EQ (redChannel (*half.get()), (std::vector<int> { 12, 11, 10, 2, 1, 0 }));
    // The flat list cannot tell 2 x 3 from 3 x 2, so the width is checked on its own. The
    // anticlockwise turn then starts with the source's right column, 2 12, and the clockwise one
    // with its left column read upwards, 10 0.
    ASSERT_EQ (left.get()->getWidth(), 2);
    EXPECT_EQ (redChannel (*left.get()), (std::vector<int> { 2, 12, 1, 11, 0, 10 }));
    EXPECT_EQ (redChannel (*right.get()), (std::vector<int> { 10, 0, 11, 1, 12, 2 }));

    const Rgba photo = TestPictures::makePhotoLike (131, 77, 3);
    // The inner handle is a temporary that lives until the end of the statement, so the outer turn
    // can still read its picture.
    const Rgba back = rotated90Clockwise (*rotated90Anticlockwise (*photo.get()).get());
    const Rgba twice = rotated90Clockwise (*rotated90Clockwise (*photo.get()).get());
    EXPECT_TRUE (TestPictures::samePixels (*back.get(), *photo.get()));
    EXPECT_TRUE (TestPictures::samePixels (*twice.get(), *rotated180 (*photo.get()).get()));

    // One row and one column turn into each other; an empty picture gives nothing.
    const Rgba row = TestPictures::makePhotoLike (9, 1, 1);
    const Rgba column = rotated90Clockwise (*row.get());
    ASSERT_EQ (column.get()->getHeight(), 9);
    // A clockwise turn sends pixel (x, 0) of a single row to (0, x), so the rightmost pixel ends
    // at the bottom.
    EXPECT_EQ (column.get()->getPixel (0, 8), row.get()->getPixel (8, 0));
    EXPECT_EQ (rotated180 (KwImageRgbaBytes()), nullptr);
    EXPECT_EQ (rotated90Clockwise (KwImageRgbaBytes()), nullptr);
}

TEST (ImageTransforms, MaskFlipKeepsOddMiddleAndTwiceIsIdentity)
{
    Mask mask = TestPictures::makeMask (3, 3, { 1, 2, 3,
                                                4, 5, 6,
                                                7, 8, 9 });
    // true mirrors left to right: each row is reversed and the middle column 2 5 8 stays. The
    // second flip, with false, swaps the rows of this already mirrored mask, which adds up to a
    // half turn.
    flip (*mask.get(), true);
    EXPECT_EQ (bytesOf (*mask.get()), (std::vector<int> { 3, 2, 1, 6, 5, 4, 9, 8, 7 }));
    flip (*mask.get(), false);
    EXPECT_EQ (bytesOf (*mask.get()), (std::vector<int> { 9, 8, 7, 6, 5, 4, 3, 2, 1 }));

    const Mask original = TestPictures::makeMask (4, 2, { 1, 2, 3, 4, 5, 6, 7, 8 });
    Mask copy = original.get()->createCopy();
    for (bool horizontal : { true, false })
    {
        flip (*copy.get(), horizontal);
        // Without this check a flip that did nothing would also pass the identity test below.
        EXPECT_FALSE (TestPictures::sameBytes (*copy.get(), *original.get()));
        flip (*copy.get(), horizontal);
        EXPECT_TRUE (TestPictures::sameBytes (*copy.get(), *original.get()));
    }
}

TEST (ImageTransforms, CopyRectClipsToBothPicturesAndTheDestinationPoint)
{
    const Mask source = TestPictures::makeMask (3, 3, { 1, 2, 3,
                                                        4, 5, 6,
                                                        7, 8, 9 });
    // The right and bottom edges are inclusive, so { 0, 0, 2, 2 } covers all 3 x 3 source pixels.
    // Each expected list is the 4 x 4 destination, row by row.
    struct Case { KwFloatRect rect; float dx, dy; std::vector<int> expected; };
    // A source pixel lands at its position plus (dx - left, dy - top), even where the rectangle
    // starts outside the source. With left -1 and dx 1 the offset is 2, so source pixel (0, 0)
    // lands on (2, 2). With left 0, top 0 and the point (-2, -1), the 6 at (2, 1) lands on (0, 0).
    const Case cases[] = {
        { { 0, 0, 2, 2 }, 0, 0,  { 1, 2, 3, 0,  4, 5, 6, 0,  7, 8, 9, 0,  0, 0, 0, 0 } },
        { { 1, 1, 2, 2 }, 2, 2,  { 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 5, 6,  0, 0, 8, 9 } },
        // Reaches past the source's right and bottom edges: only what exists is copied.
        { { 1, 1, 9, 9 }, 0, 0,  { 5, 6, 0, 0,  8, 9, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0 } },
        // Starts left of and above the source: the offset keeps pixels aligned, nothing before
        // the destination point is written.
        { { -1, -1, 1, 1 }, 1, 1, { 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 1, 2,  0, 0, 4, 5 } },
        // A negative destination point clips to the picture.
        { { 0, 0, 2, 2 }, -2, -1, { 6, 0, 0, 0,  9, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0 } },
        { { 0, 0, 2, 2 }, 4, 0,  std::vector<int> (16, 0) },
    };

    for (const auto& c : cases)
    {
        KwImageAlphaByte dest (4, 4);
        copyRectFrom (dest, *source.get(), c.rect, c.dx, c.dy);
        EXPECT_EQ (bytesOf (dest), c.expected) << c.rect.left << "," << c.rect.top << " to " << c.dx << "," << c.dy;
    }

    // Overlapping moves inside one picture behave as if copied from a snapshot.
    Mask moved = TestPictures::makeMask (3, 3, { 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    // The block 1 2 / 4 5 moves one pixel right and down. The bottom right pixel must receive the
    // old 5, although the place that held it is itself overwritten with 1; a plain forward copy
    // would put 1 there.
    copyRectFrom (*moved.get(), *moved.get(), { 0, 0, 1, 1 }, 1, 1);
    EXPECT_EQ (bytesOf (*moved.get()), (std::vector<int> { 1, 2, 3, 4, 1, 2, 7, 4, 5 }));

    // The RGBA form moves whole pixels.
    const Rgba photo = TestPictures::makePhotoLike (5, 4, 2);
    KwImageRgbaBytes image (5, 4);
    copyRectFrom (image, *photo.get(), { 2, 1, 4, 3 }, 0, 0);
    EXPECT_EQ (image.getPixel (0, 0), photo.get()->getPixel (2, 1));
    EXPECT_EQ (image.getPixel (2, 2), photo.get()->getPixel (4, 3));
    // The rectangle is three columns wide, so column 3 is the first one the copy must leave alone.
    EXPECT_EQ (image.getPixel (3, 0), 0u);

    // Tall pictures copy in row bands: whole, and offset and clipped, pixel for pixel.
    const Rgba tall = TestPictures::makePhotoLike (97, 300, 3);
    struct Move { KwFloatRect rect; int dx, dy; };

    for (const Move& m : { Move { { 0, 0, 96, 299 }, 0, 0 }, Move { { 3, 5, 90, 299 }, 1, 2 }, Move { { 0, 0, 96, 299 }, -4, -7 } })
    {
        KwImageRgbaBytes copy (97, 300);
        copyRectFrom (copy, *tall.get(), m.rect, static_cast<float> (m.dx), static_cast<float> (m.dy));
        // The same offset rule as in the small cases. The second move gives (1 - 3, 2 - 5) = (-2,
        // -3), so destination (1, 2) shows source (3, 5).
        const int ox = m.dx - static_cast<int> (m.rect.left), oy = m.dy - static_cast<int> (m.rect.top);

        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 97; ++x)
            {
                const int sx = x - ox, sy = y - oy;
                // Works out, independently of the copy, whether a pixel should have been written.
                // In the third move destination (x, y) reads source (x + 4, y + 7), so the last 4
                // columns and 7 rows have no source and must stay 0.
                const bool copied = x >= m.dx && y >= m.dy && sx >= static_cast<int> (m.rect.left) && sx <= static_cast<int> (m.rect.right)
                                     && sy >= static_cast<int> (m.rect.top) && sy <= static_cast<int> (m.rect.bottom) && sx < 97 && sy < 300;
                ASSERT_EQ (copy.getPixel (x, y), copied ? tall.get()->getPixel (sx, sy) : 0u) << x << "," << y;
            }
    }
}

TEST (ImageTransforms, MaskCopyPixelsFromTakesTheCommonArea)
{
    const Mask big = TestPictures::makeMask (3, 2, { 1, 2, 3, 4, 5, 6 });
    KwImageAlphaByte small (2, 3);
    // The fill marks pixels that the copy does not reach. The common area is 2 x 2, so the
    // source's third column is dropped and the destination's third row keeps its 9s.
    small.fill (9);
    copyPixelsFrom (small, *big.get());
    EXPECT_EQ (bytesOf (small), (std::vector<int> { 1, 2, 4, 5, 9, 9 }));

    KwImageAlphaByte same (3, 2);
    copyPixelsFrom (same, *big.get());
    EXPECT_TRUE (TestPictures::sameBytes (same, *big.get()));
}
